# celforge_test(NAME source... [LIBS lib...]): one GoogleTest program run by CTest from the
# project root, so tests reach ../shared/realdata by the same relative path as users do.
function(celforge_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    ENVIRONMENT "CELFORGE_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
