#include "app/gather/GitChanges.h"

#include "platform/files/NameAt.h"

#include <git2.h>

#include <algorithm>
#include <memory>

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

} // namespace

// libgit2 is set up for as long as a session lives (it counts its users), and
// the repository of the folder is open.
class GitChanges::Session {
public:
    Session() { git_libgit2_init(); }
    ~Session() {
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
        return true;
    }

    git_repository* Repository() const { return repository_.get(); }

    static bool Fail(GitChanges& changes) {
        changes.problem_ = Problem::Failed;
        changes.detail_ = LastErrorText();
        return false;
    }

private:
    RepositoryPointer repository_;
};

GitChanges GitChanges::Uncommitted(const std::string& folder) {
    GitChanges changes;
    Session session;
    if (!session.Open(folder, changes))
        return changes;
    // Through the library's own initialiser: its INIT macro leaves fields to
    // the compiler, which -Wextra names.
    git_status_options options{};
    (void)git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX | GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    git_status_list* list = nullptr;
    if (git_status_list_new(&list, session.Repository(), &options) < 0) {
        Session::Fail(changes);
        return changes;
    }
    StatusList statuses(list);
    const std::size_t count = git_status_list_entrycount(list);
    for (std::size_t index = 0; index < count; ++index) {
        const git_status_entry* entry = git_status_byindex(list, index);
        const git_diff_delta* staged = entry->head_to_index;
        const git_diff_delta* unstaged = entry->index_to_workdir;
        const git_diff_delta* latest = unstaged != nullptr ? unstaged : staged;
        if (latest == nullptr)
            continue;
        if ((entry->status & GIT_STATUS_INDEX_RENAMED) != 0)
            changes.AddDeleted(staged->old_file.path);
        if (IsSubmodule(staged) || IsSubmodule(unstaged))
            changes.AddSubmodule(latest->new_file.path);
        else if (IsDeleted(entry->status))
            changes.AddDeleted(latest->old_file.path);
        else
            changes.AddChanged(latest->new_file.path);
    }
    changes.Sort();
    return changes;
}

GitChanges GitChanges::Since(const std::string& folder, const std::string& reference) {
    GitChanges changes;
    Session session;
    if (!session.Open(folder, changes))
        return changes;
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
    git_diff_options options{};
    (void)git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
    git_diff* diff = nullptr;
    if (git_diff_tree_to_workdir_with_index(&diff, session.Repository(), tree, &options) < 0) {
        Session::Fail(changes);
        return changes;
    }
    Diff diffHolder(diff);
    const std::size_t count = git_diff_num_deltas(diff);
    for (std::size_t index = 0; index < count; ++index) {
        const git_diff_delta* delta = git_diff_get_delta(diff, index);
        if (IsSubmodule(delta))
            changes.AddSubmodule(delta->new_file.path);
        else if (delta->status == GIT_DELTA_DELETED)
            changes.AddDeleted(delta->old_file.path);
        else
            changes.AddChanged(delta->new_file.path);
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

void GitChanges::AddChanged(const std::string& relative) {
    std::string path = topFolder_ + '/' + relative;
    Platform_ns::NameType type{};
    if (Platform_ns::LookAtPath(path, type) != 0)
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

void GitChanges::Sort() {
    for (std::vector<std::string>* list : {&files_, &deleted_, &submodules_, &missing_}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}

} // namespace App_ns
