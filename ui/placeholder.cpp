// The windows are built on top of the core; this unit keeps the library non-empty until then.
namespace celforge::ui {
const char* productName() { return "Celforge"; }
}  // namespace celforge::ui
