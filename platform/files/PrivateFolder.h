#pragma once
// A folder of the program's own for files it hands to other programs while it
// runs (the exported list the text viewer shows). It lies in the user's runtime
// folder ($XDG_RUNTIME_DIR when that is an absolute path to a folder, else
// $TMPDIR when absolute, else /tmp), is readable by its owner only, and is held
// locked by this process for as long as the object lives: a folder nobody holds
// was left by a run that ended without removing it (a kill, a crash).
#include <string>

namespace Platform_ns {

class PrivateFolder {
public:
    // Makes a new folder named PREFIX-XXXXXX; Path() is empty when none could be
    // made, and Error() tells why.
    explicit PrivateFolder(const std::string& prefix);
    // Removes the folder and what is in it.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Without a trailing '/'.
    const std::string& Path() const { return path_; }
    // The errno value of the last attempt to make the folder when none could
    // be made; 0 once it is there.
    int Error() const { return error_; }
    // Removes the files in the folder (links themselves, never what they lead
    // to), then the folder.
    void Remove();

    // Removes every PREFIX-XXXXXX folder in the runtime folder that is clearly
    // the program's (a real folder, not a link, owned by this user, private to
    // them) and held by no running process; returns how many.
    static int RemoveAbandoned(const std::string& prefix);
    // The runtime folder, chosen as described above.
    static std::string RuntimeFolder();

private:
    [[nodiscard]] bool Make(const std::string& prefix);

    std::string path_;
    int lock_ = -1; // the folder, opened and locked while it lives
    int error_ = 0;
};

} // namespace Platform_ns
