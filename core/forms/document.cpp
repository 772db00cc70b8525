/*
 * Derives a document's title, question and save-proposal names from where it came from, each
 * giving empty text when nothing is open.
 */
#include "core/forms/document.h"

#include "core/system/paths.h"

namespace celforge {

std::string Document::titleName() const {
    switch (origin.kind) {
    case DocumentOrigin::Kind::File: return origin.path;
    // An entry reads as the container's path, a ">" and its stored name.
    case DocumentOrigin::Kind::ContainerEntry: return origin.path + ">" + origin.entry;
    case DocumentOrigin::Kind::Paste: return PastedName;
    case DocumentOrigin::Kind::None: break;
    }
    return {};
}

std::string Document::shortName() const {
    switch (origin.kind) {
    case DocumentOrigin::Kind::File: return fileNamePart(origin.path);
    case DocumentOrigin::Kind::ContainerEntry: return fileNamePart(origin.entry);
    case DocumentOrigin::Kind::Paste: return PastedName;
    case DocumentOrigin::Kind::None: break;
    }
    return {};
}

std::string Document::saveName() const {
    switch (origin.kind) {
    case DocumentOrigin::Kind::File: return changeextgt(origin.path, "");
    case DocumentOrigin::Kind::ContainerEntry:
        // The entry's bare name is placed in the container's folder, so the proposal points beside
        // the container.
        return changeextgt(folderPart(origin.path) + fileNamePart(origin.entry), "");
    case DocumentOrigin::Kind::Paste:
    case DocumentOrigin::Kind::None: break;
    }
    return {};
}

}  // namespace celforge
