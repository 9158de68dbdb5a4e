// RegImportText: reads the whole ".reg" text first, then applies it in one write transaction,
// so a text with an error anywhere changes nothing.
#include "registry/registry_store.h"
#include "registry/registry_text_parser.h"

#include <ce/registry_text.h>

namespace ce {

// Parses the whole text into a list of changes, then replays the list in order inside one write
// transaction. A parse failure returns before the transaction starts, with the parser's message
// already in error. The lambda stops at the first step that fails and returns its code, which is
// turned into the message at the end. Set and delete value changes carry no key, so they act on
// the one that the latest create step left in current.
bool RegImportText(const std::string& bytes, std::string& error) {
    using namespace ce::registry;
    std::vector<RegTextChange> changes;
    if (!ParseRegText(bytes, changes, error)) return false;
    // Declared outside the lambda so the message below can name the line; 0 means no single line
    // is to blame.
    int failedLine = 0;
    LONG result = WithWriteTransaction([&](Session& session) -> LONG {
        KeyRef current;
        for (const RegTextChange& change : changes) {
            failedLine = change.line;
            LONG step = ERROR_SUCCESS;
            switch (change.kind) {
                case RegTextChange::kCreateKey: {
                    bool created = false;
                    step =
                        session.CreateKey(session.Root(change.root), change.key, current, created);
                    break;
                }
                case RegTextChange::kDeleteKey: {
                    KeyRef target;
                    step = session.FindKey(session.Root(change.root), change.key, target);
                    if (step == ERROR_SUCCESS) step = session.DeleteTree(target);
                    // A key that is already absent counts as deleted.
                    if (step == ERROR_FILE_NOT_FOUND) step = ERROR_SUCCESS;
                    break;
                }
                case RegTextChange::kSetValue:
                    step = session.SetValue(current.id, change.valueName, change.type,
                                            change.data.data(), change.data.size());
                    break;
                case RegTextChange::kDeleteValue:
                    step = session.DeleteValue(current.id, change.valueName);
                    if (step == ERROR_FILE_NOT_FOUND) step = ERROR_SUCCESS;
                    break;
            }
            if (step != ERROR_SUCCESS) return step;
        }
        // All steps have passed, so an error returned after this point belongs to no line.
        failedLine = 0;
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS) {
        error = failedLine > 0 ? "line " + std::to_string(failedLine) + ": registry error " +
                                     std::to_string(result)
                               : "registry error " + std::to_string(result);
        return false;
    }
    return true;
}

}  // namespace ce
