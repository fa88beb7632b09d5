#pragma once
#include "IO/ContainerFile.h"

#include <utility>

namespace IO_ns {

// A stream bound to a file container it carries inside itself, so that one
// object is a text file being written or read. The container is a member, so
// it is destroyed before the stream: a file still open for writing is deleted.
template <typename Stream> class FileStream_tl : public Stream {
public:
    // What the stream takes besides its container (ATextOStream_cl's code
    // page, say) is handed on.
    template <typename... StreamArguments>
    explicit FileStream_tl(StreamArguments&&... arguments)
        : Stream(&container_, std::forward<StreamArguments>(arguments)...) {}
    virtual ~FileStream_tl() = default;
    FileStream_tl(const FileStream_tl&) = delete;
    FileStream_tl& operator=(const FileStream_tl&) = delete;

    // The owner opens and closes the file through it.
    ContainerFile_cl& GetContainer() { return container_; }

private:
    ContainerFile_cl container_;
};

} // namespace IO_ns
