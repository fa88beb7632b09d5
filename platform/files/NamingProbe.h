#pragma once
// Finds out, once at the start of a run, how finished files can be named in
// the output folder: whether its disk makes unnamed files (O_TMPFILE),
// renames without replacing (renameat2's RENAME_NOREPLACE) and links files.
// It asks with a regular file of its own, under journaled temporary names
// that it removes again, so that no answer comes from a request that is
// wrong in itself (a folder moved into itself, another user's file) and a
// kill during the probe leaves only what the next run removes. The folder
// keeps its modification time.
namespace Platform_ns {

struct WriteRules;

class NamingProbe {
public:
    // Sets the refusals of rules from what the disk of folder (an O_PATH
    // descriptor will do) answers. Where the probe cannot write there, rules
    // are left as they are, and every way is tried file by file.
    static void Learn(int folder, WriteRules& rules);

private:
    static void Ask(int folder, WriteRules& rules);
};

} // namespace Platform_ns
