// Crash-safe copying into the device: temporary names next to the target, then a rename.
#include "file_laying.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace handheld {

namespace fs = std::filesystem;

namespace {

// Puts a file or folder in place in two steps: the content is first built beside the target under
// a name ending in kLayingSuffix, then a rename gives it the final name. LayFile and LayFolder
// both copy through CopyWithPermissions, and when a copy or the final rename fails they remove
// their temporary and return false with a message. RemoveLayingLeftovers uses the same suffix to
// find what an interrupted run could not clean up.
fs::path WithLayingSuffix(const fs::path& path) {
    fs::path temporary = path;
    temporary += kLayingSuffix;
    return temporary;
}

bool CopyWithPermissions(const fs::path& source, const fs::path& target, std::string& error) {
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy " + source.string() + " to " + target.string() + ": " + ec.message();
        return false;
    }
    fs::perms permissions = fs::status(source, ec).permissions();
    // A failed status leaves ec set, which skips this call and lets the check below report either
    // failure.
    if (!ec) fs::permissions(target, permissions, ec);
    if (ec) {
        error = "cannot set the permissions of " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool LayFile(const fs::path& source, const fs::path& target, std::string& error) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder passes here and the rename
    // replaces the link itself.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
        error = "cannot replace " + target.string() + ": a folder stands in its place";
        return false;
    }
    // A leftover of an interrupted install (or anything else by that name, even a link) goes
    // first, so that the copy never writes through it.
    const fs::path temporary = WithLayingSuffix(target);
    fs::remove_all(temporary, ec);
    if (!CopyWithPermissions(source, temporary, error)) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot put " + target.string() + " in place: " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool LayFolder(const fs::path& source, const fs::path& target, std::string& error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        // Subfolders are skipped, not descended into.
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
        error = "cannot read " + source.string() + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting makes the copy order repeatable.
    std::sort(files.begin(), files.end());

    const fs::path staging = WithLayingSuffix(target);
    fs::remove_all(staging, ec);
    // create_directory returns false without an error when the folder already exists, so a staging
    // folder that could not be cleared is refused rather than mixed with new files.
    if (!fs::create_directory(staging, ec) || ec) {
        error = "cannot make " + staging.string() + ": " + ec.message();
        return false;
    }
    for (const fs::path& file : files) {
        if (!CopyWithPermissions(file, staging / file.filename(), error)) {
            fs::remove_all(staging, ec);
            return false;
        }
    }
    // A rename cannot replace a folder that has entries, so the old one goes first, once staging
    // is complete. A missing target is no error.
    fs::remove_all(target, ec);
    if (ec) {
        error = "cannot remove the old " + target.string() + ": " + ec.message();
        fs::remove_all(staging, ec);
        return false;
    }
    fs::rename(staging, target, ec);
    if (ec) {
        error = "cannot put " + target.string() + " in place: " + ec.message();
        fs::remove_all(staging, ec);
        return false;
    }
    return true;
}

void RemoveLayingLeftovers(const fs::path& folder) {
    std::error_code ec;
    const std::string suffix = kLayingSuffix;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than the suffix: "a.installing" matches, a bare ".installing"
        // stays.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            leftovers.push_back(it->path());
        }
    }
    // Removal waits until the listing is done, because changing a folder during iteration makes it
    // unspecified which entries are seen.
    for (const fs::path& leftover : leftovers) fs::remove_all(leftover, ec);
}

}  // namespace handheld
