#include "app/gather/GitChanges.h"

#include "app/gather/GitWorkers.h"
#include "app/gather/IndexStatCheck.h"
#include "app/gather/WorkingTreeLook.h"
#include "app/gather/WorkingTreeShares.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/NameAt.h"

#include <git2.h>
#include <git2/sys/mempack.h>
#include <git2/sys/odb_backend.h>
#include <git2/sys/repository.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace App_ns {

namespace {

template <typename T, void (*Free)(T*)> struct GitFree {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)> using GitPointer = std::unique_ptr<T, GitFree<T, Free>>;

using RepositoryPointer = GitPointer<git_repository, git_repository_free>;
using StatusList = GitPointer<git_status_list, git_status_list_free>;
using Object = GitPointer<git_object, git_object_free>;
using Tree = GitPointer<git_tree, git_tree_free>;
using Diff = GitPointer<git_diff, git_diff_free>;
using BranchIterator = GitPointer<git_branch_iterator, git_branch_iterator_free>;
using Reference = GitPointer<git_reference, git_reference_free>;
using RevisionWalk = GitPointer<git_revwalk, git_revwalk_free>;
using Commit = GitPointer<git_commit, git_commit_free>;
using Index = GitPointer<git_index, git_index_free>;
using ObjectDatabase = GitPointer<git_odb, git_odb_free>;

std::string LastErrorText() {
    const git_error* error = git_error_last();
    return error != nullptr && error->message != nullptr ? error->message : std::string();
}

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool IsDeleted(unsigned int status) {
    // A file deleted from the index and made again in the working tree is there.
    return (status & GIT_STATUS_WT_DELETED) != 0 ||
           ((status & GIT_STATUS_INDEX_DELETED) != 0 && (status & GIT_STATUS_WT_NEW) == 0);
}

bool IsSubmodule(const git_diff_delta* delta) {
    return delta != nullptr && (delta->new_file.mode == GIT_FILEMODE_COMMIT ||
                                delta->old_file.mode == GIT_FILEMODE_COMMIT);
}

// A share's paths as libgit2 takes a path list; valid while share lives.
class PathList {
public:
    explicit PathList(const WorkingTreeShares::Share& share) {
        pointers_.reserve(share.size());
        // libgit2 only reads the paths, through a pointer without const.
        for (const std::string& path : share)
            pointers_.push_back(const_cast<char*>(path.c_str()));
    }
    git_strarray Array() { return {pointers_.data(), pointers_.size()}; }

private:
    std::vector<char*> pointers_;
};

git_status_options StatusOptions() {
    // Through the library's own initialiser: its INIT macro leaves fields to
    // the compiler, which -Wextra names.
    git_status_options options{};
    (void)git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX | GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    return options;
}

git_diff_options DiffOptions() {
    git_diff_options options{};
    (void)git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    return options;
}

// The working tree in shares, enough for every worker to take several, so
// that none waits long for the last; one share of all without an index.
std::vector<WorkingTreeShares::Share> SharesOf(git_index* index, const std::string& topFolder) {
    if (index == nullptr)
        return {WorkingTreeShares::Share()};
    return WorkingTreeShares::Of(index, topFolder, GitWorkers::Threads() * 4);
}

} // namespace

// libgit2 is set up for as long as a session lives (it counts its users), and
// the repository of the folder is open.
class GitChanges::Session {
public:
    Session() {
        git_libgit2_init();
        // The objects read here are only compared by their ids, never passed
        // on; hashing each again as it is read costs a tenth of a comparison
        // with a commit, and a damaged one still fails to inflate or parse.
        static std::once_flag once;
        std::call_once(once, [] { git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0); });
    }
    ~Session() {
        index_.reset();
        repository_.reset();
        git_libgit2_shutdown();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the working copy holding folder; on failure the problem is set in changes.
    bool Open(const std::string& folder, GitChanges& changes) {
        git_repository* repository = nullptr;
        const int result = git_repository_open_ext(&repository, folder.c_str(), 0, nullptr);
        repository_.reset(repository);
        if (result == GIT_ENOTFOUND) {
            changes.problem_ = Problem::NoRepository;
            return false;
        }
        if (result < 0)
            return Fail(changes);
        if (git_repository_is_bare(repository_.get()) != 0 ||
            git_repository_workdir(repository_.get()) == nullptr) {
            changes.problem_ = Problem::Bare;
            return false;
        }
        changes.topFolder_ = WithoutTrailingSlash(git_repository_workdir(repository_.get()));
        // Without it each file found is looked at by its full path.
        (void)topFolder_.Open(changes.topFolder_);
        return true;
    }

    // The top folder of the working copy, open; -1 when it could not be opened.
    int TopFolder() const { return topFolder_.NativeHandle(); }
    const Platform_ns::FolderHandle& TopFolderHandle() const { return topFolder_; }

    git_repository* Repository() const { return repository_.get(); }

    // The repository's index, read once; nullptr when it cannot be read.
    git_index* LoadedIndex() {
        git_index* index = nullptr;
        if (!index_ && git_repository_index(&index, repository_.get()) == 0)
            index_.reset(index);
        return index_.get();
    }

    // True when the index holds exactly HEAD's tree, as the tree ids the index
    // keeps for its folders tell: then nothing is staged, and HEAD need not be
    // read and compared with the index file by file. The tree is put together
    // in a store of memory, so that nothing is written into the repository;
    // where the index keeps no id for a folder, putting it together fails and
    // the answer is false.
    bool IndexMatchesHead() {
        git_object* head = nullptr;
        if (LoadedIndex() == nullptr ||
            git_revparse_single(&head, repository_.get(), "HEAD^{tree}") < 0)
            return false;
        Object headTree(head);
        git_odb* database = nullptr;
        git_odb_backend* memory = nullptr;
        if (git_odb_new(&database) < 0)
            return false;
        ObjectDatabase databaseHolder(database);
        if (git_mempack_new(&memory) < 0)
            return false;
        if (git_odb_add_backend(database, memory, 1) < 0) {
            memory->free(memory);
            return false;
        }
        git_repository* inMemory = nullptr;
        if (git_repository_wrap_odb(&inMemory, database) < 0)
            return false;
        RepositoryPointer inMemoryHolder(inMemory);
        git_oid indexTree{};
        const bool matches = git_index_write_tree_to(&indexTree, index_.get(), inMemory) == 0 &&
                             git_oid_equal(&indexTree, git_object_id(head)) != 0;
        git_error_clear();
        return matches;
    }

    static bool Fail(GitChanges& changes) {
        changes.problem_ = Problem::Failed;
        changes.detail_ = LastErrorText();
        return false;
    }

    // Sorts every entry of the status the options ask for into changes; 0, or
    // libgit2's negative result.
    static int AddStatus(GitChanges& changes, git_repository* repository,
                         const git_status_options& options, int topFolder) {
        git_status_list* list = nullptr;
        if (const int result = git_status_list_new(&list, repository, &options); result < 0)
            return result;
        StatusList statuses(list);
        const std::size_t count = git_status_list_entrycount(list);
        for (std::size_t index = 0; index < count; ++index)
            AddStatusEntry(changes, *git_status_byindex(list, index), topFolder);
        return 0;
    }

    // The working tree compared with the index on several threads, one share
    // of it at a time; with nothing staged this is all that is not committed.
    // Each share is walked first, and only what the walk leaves in doubt is
    // handed to libgit2: it looks at each file by its whole path.
    static void AddWorkingTree(GitChanges& changes, Session& session, GitWorkers& workers) {
        git_status_options options = StatusOptions();
        options.show = GIT_STATUS_SHOW_WORKDIR_ONLY;
        options.flags |= GIT_STATUS_OPT_DISABLE_PATHSPEC_MATCH;
        git_index* index = session.LoadedIndex();
        const std::vector<WorkingTreeShares::Share> shares = SharesOf(index, changes.topFolder_);
        std::optional<IndexStatCheck> check;
        std::optional<WorkingTreeLook> look;
        if (index != nullptr && session.TopFolder() >= 0 &&
            (git_index_caps(index) & GIT_INDEX_CAPABILITY_IGNORE_CASE) == 0) {
            check.emplace(index, session.TopFolderHandle());
            look.emplace(*check, session.TopFolderHandle());
        }
        std::vector<GitChanges> parts(shares.size());
        const int result = workers.Run(
            shares.size(),
            [&](git_repository* repository, std::size_t number) {
                GitChanges& part = parts[number];
                part.topFolder_ = changes.topFolder_;
                WorkingTreeShares::Share asked = shares[number];
                if (look) {
                    WorkingTreeLook::Found found = look->Walk(shares[number], repository);
                    // Each was just seen as a file or a link.
                    for (const std::string& path : found.untracked)
                        part.files_.push_back(part.topFolder_ + '/' + path);
                    asked = std::move(found.toAsk);
                    if (asked.empty())
                        return 0;
                    if (std::find(asked.begin(), asked.end(), std::string()) != asked.end())
                        asked.clear();
                }
                PathList paths(asked);
                git_status_options share = options;
                share.pathspec = paths.Array();
                return AddStatus(part, repository, share, session.TopFolder());
            },
            changes.detail_);
        if (result < 0) {
            changes.problem_ = Problem::Failed;
            return;
        }
        for (GitChanges& part : parts)
            changes.Take(std::move(part));
    }

    // What differs between the tree and the working tree, as the tree
    // compared with the index merged with the index compared with the working
    // tree. The first is one job; the second is cut into ranges of the
    // index, each a job of its own, so that they all run on several threads.
    // Within a range, only the files whose status leaves a doubt are handed
    // to libgit2: it looks at each by its whole path and would do so for all.
    // The diff may have been made with a helper's repository: it goes before
    // the workers do.
    // check, when there is one, is left with what it found.
    static Diff TreeToWorkingTree(GitChanges& changes, Session& session, GitWorkers& workers,
                                  const git_oid& tree, std::optional<IndexStatCheck>& check) {
        const git_diff_options options = DiffOptions();
        if (git_index* index = session.LoadedIndex(); index != nullptr && session.TopFolder() >= 0)
            check.emplace(index, session.TopFolderHandle());
        const std::size_t ranges = check ? GitWorkers::Threads() * 4 : 1;
        std::vector<Diff> diffs(ranges + 1);
        const int result = workers.Run(
            diffs.size(),
            [&](git_repository* repository, std::size_t number) {
                git_diff* diff = nullptr;
                const int made =
                    number == 0 ? TreeToIndex(&diff, repository, tree, options)
                    : check     ? RangeToIndex(&diff, repository, *check,
                                               Range(check->Size(), number - 1, ranges), options)
                                : WholeToIndex(&diff, repository, options);
                diffs[number].reset(diff);
                return made;
            },
            changes.detail_);
        if (result < 0) {
            changes.problem_ = Problem::Failed;
            return Diff();
        }
        return MergedDiffs(changes, std::move(diffs));
    }

private:
    // Sorts an entry of a status list by what it is: changed, deleted, a submodule.
    static void AddStatusEntry(GitChanges& changes, const git_status_entry& entry, int topFolder) {
        const git_diff_delta* staged = entry.head_to_index;
        const git_diff_delta* unstaged = entry.index_to_workdir;
        const git_diff_delta* latest = unstaged != nullptr ? unstaged : staged;
        if (latest == nullptr)
            return;
        if ((entry.status & GIT_STATUS_INDEX_RENAMED) != 0)
            changes.AddDeleted(staged->old_file.path);
        if (IsSubmodule(staged) || IsSubmodule(unstaged))
            changes.AddSubmodule(latest->new_file.path);
        else if (IsDeleted(entry.status))
            changes.AddDeleted(latest->old_file.path);
        else
            changes.AddChanged(latest->new_file.path, topFolder);
    }

    static int TreeToIndex(git_diff** diff, git_repository* repository, const git_oid& id,
                           const git_diff_options& options) {
        git_tree* tree = nullptr;
        if (const int result = git_tree_lookup(&tree, repository, &id); result < 0)
            return result;
        Tree holder(tree);
        return git_diff_tree_to_index(diff, repository, tree, nullptr, &options);
    }

    // Entries of the index from first up to before second.
    using EntryRange = std::pair<std::size_t, std::size_t>;

    static EntryRange Range(std::size_t entries, std::size_t number, std::size_t ranges) {
        return {entries * number / ranges, entries * (number + 1) / ranges};
    }

    // The range's doubtful files compared with the index; no diff when none is.
    static int RangeToIndex(git_diff** diff, git_repository* repository, IndexStatCheck& check,
                            EntryRange range, const git_diff_options& options) {
        const WorkingTreeShares::Share doubtful = check.Doubtful(range.first, range.second);
        if (doubtful.empty())
            return 0;
        PathList paths(doubtful);
        git_diff_options shareOptions = options;
        shareOptions.flags |= GIT_DIFF_DISABLE_PATHSPEC_MATCH;
        shareOptions.pathspec = paths.Array();
        return git_diff_index_to_workdir(diff, repository, nullptr, &shareOptions);
    }

    static int WholeToIndex(git_diff** diff, git_repository* repository,
                            const git_diff_options& options) {
        return git_diff_index_to_workdir(diff, repository, nullptr, &options);
    }

    // The working tree's diffs merged into one, and that into the tree's
    // compared with the index, the first of diffs.
    static Diff MergedDiffs(GitChanges& changes, std::vector<Diff> diffs) {
        git_diff* workingTree = nullptr;
        for (std::size_t number = 1; number < diffs.size(); ++number) {
            if (!diffs[number])
                continue;
            if (workingTree == nullptr)
                workingTree = diffs[number].get();
            else if (git_diff_merge(workingTree, diffs[number].get()) < 0)
                return FailedDiff(changes);
        }
        if (workingTree != nullptr && git_diff_merge(diffs[0].get(), workingTree) < 0)
            return FailedDiff(changes);
        return std::move(diffs[0]);
    }

    static Diff FailedDiff(GitChanges& changes) {
        Fail(changes);
        return Diff();
    }

    RepositoryPointer repository_;
    Index index_;
    Platform_ns::FolderHandle topFolder_;
};

GitChanges GitChanges::Uncommitted(const std::string& folder) {
    GitChanges changes;
    Session session;
    if (!session.Open(folder, changes))
        return changes;
    // Started first, so that the helpers read the index while this thread does.
    GitWorkers workers(folder, session.Repository());
    if (session.IndexMatchesHead()) {
        Session::AddWorkingTree(changes, session, workers);
    } else {
        git_status_options options = StatusOptions();
        options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
        if (Session::AddStatus(changes, session.Repository(), options, session.TopFolder()) < 0)
            Session::Fail(changes);
    }
    if (changes.problem_ != Problem::None)
        changes.Clear();
    changes.Sort();
    return changes;
}

GitChanges GitChanges::Since(const std::string& folder, const std::string& reference) {
    GitChanges changes;
    Session session;
    if (!session.Open(folder, changes))
        return changes;
    GitWorkers workers(folder, session.Repository());
    git_object* named = nullptr;
    git_object* peeled = nullptr;
    if (reference.empty() ||
        git_revparse_single(&named, session.Repository(), reference.c_str()) < 0) {
        changes.problem_ = Problem::NotACommit;
        changes.detail_ = reference;
        return changes;
    }
    Object namedObject(named);
    if (git_object_peel(&peeled, named, GIT_OBJECT_COMMIT) < 0) {
        changes.problem_ = Problem::NotACommit;
        changes.detail_ = reference;
        return changes;
    }
    Object commit(peeled);
    git_tree* tree = nullptr;
    if (git_commit_tree(&tree, reinterpret_cast<git_commit*>(peeled)) < 0) {
        Session::Fail(changes);
        return changes;
    }
    Tree treeHolder(tree);
    std::optional<IndexStatCheck> check;
    const Diff diff =
        Session::TreeToWorkingTree(changes, session, workers, *git_tree_id(tree), check);
    if (!diff)
        return changes;
    const std::size_t count = git_diff_num_deltas(diff.get());
    for (std::size_t index = 0; index < count; ++index) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), index);
        if (IsSubmodule(delta))
            changes.AddSubmodule(delta->new_file.path);
        else if (delta->status == GIT_DELTA_DELETED)
            changes.AddDeleted(delta->old_file.path);
        else if (check && check->FoundUnchanged(delta->new_file.path))
            // Committed since, and a plain file on the disk just now.
            changes.files_.push_back(changes.topFolder_ + '/' + delta->new_file.path);
        else
            changes.AddChanged(delta->new_file.path, session.TopFolder());
    }
    changes.Sort();
    return changes;
}

std::vector<std::string> GitChanges::ReferenceNames(const std::string& folder, int commits) {
    std::vector<std::string> names;
    GitChanges ignored;
    Session session;
    if (!session.Open(folder, ignored))
        return names;
    git_repository* repository = session.Repository();
    git_branch_iterator* iterator = nullptr;
    if (git_branch_iterator_new(&iterator, repository, GIT_BRANCH_ALL) == 0) {
        BranchIterator branches(iterator);
        git_reference* branch = nullptr;
        git_branch_t type{};
        while (git_branch_next(&branch, &type, iterator) == 0) {
            Reference held(branch);
            const char* name = nullptr;
            if (git_branch_name(&name, branch) == 0 && name != nullptr)
                names.emplace_back(name);
        }
    }
    git_strarray tags{};
    if (git_tag_list(&tags, repository) == 0) {
        for (std::size_t index = 0; index < tags.count; ++index)
            names.emplace_back(tags.strings[index]);
        git_strarray_dispose(&tags);
    }
    git_revwalk* walk = nullptr;
    if (git_revwalk_new(&walk, repository) < 0)
        return names;
    RevisionWalk walkHolder(walk);
    git_revwalk_sorting(walk, GIT_SORT_TIME);
    if (git_revwalk_push_head(walk) < 0)
        return names;
    git_oid id{};
    for (int counted = 0; counted < commits && git_revwalk_next(&id, walk) == 0; ++counted) {
        git_commit* commit = nullptr;
        if (git_commit_lookup(&commit, repository, &id) < 0)
            continue;
        Commit held(commit);
        git_buf shortId = GIT_BUF_INIT;
        if (git_object_short_id(&shortId, reinterpret_cast<const git_object*>(commit)) < 0)
            continue;
        const char* subject = git_commit_summary(commit);
        names.push_back(std::string(shortId.ptr, shortId.size) + ' ' +
                        (subject != nullptr ? subject : ""));
        git_buf_dispose(&shortId);
    }
    return names;
}

std::string GitChanges::ReferenceOf(const std::string& completion) {
    const std::size_t begin = completion.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = completion.find_first_of(" \t", begin);
    return completion.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void GitChanges::AddChanged(const std::string& relative, int topFolder) {
    std::string path = topFolder_ + '/' + relative;
    Platform_ns::NameType type{};
    // From the open top folder the kernel walks the relative path alone.
    const int error = topFolder >= 0 ? Platform_ns::LookAtName(topFolder, relative, type)
                                     : Platform_ns::LookAtPath(path, type);
    if (error != 0)
        missing_.push_back(std::move(path));
    else if (type == Platform_ns::NameType::Folder)
        submodules_.push_back(WithoutTrailingSlash(std::move(path)));
    else
        files_.push_back(std::move(path));
}

void GitChanges::AddDeleted(const std::string& relative) {
    deleted_.push_back(topFolder_ + '/' + relative);
}

void GitChanges::AddSubmodule(const std::string& relative) {
    submodules_.push_back(WithoutTrailingSlash(topFolder_ + '/' + relative));
}

void GitChanges::Take(GitChanges&& part) {
    for (auto [into, from] : {std::pair{&files_, &part.files_},
                              {&deleted_, &part.deleted_},
                              {&submodules_, &part.submodules_},
                              {&missing_, &part.missing_}})
        into->insert(into->end(), std::make_move_iterator(from->begin()),
                     std::make_move_iterator(from->end()));
}

void GitChanges::Clear() {
    for (std::vector<std::string>* list : {&files_, &deleted_, &submodules_, &missing_})
        list->clear();
}

void GitChanges::Sort() {
    for (std::vector<std::string>* list : {&files_, &deleted_, &submodules_, &missing_}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}

} // namespace App_ns
