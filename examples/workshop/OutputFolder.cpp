// SPDX-License-Identifier: BSL-1.0
#include "OutputFolder.h"

#include "OutputFile.h"

#include <Poco/Path.h>

#include <utility>

namespace workshop {

namespace {

// An output stream that owns its buffer.
class OwningStream : public std::ostream
{
public:
    // The base is built before the member, so buffer.get() is read before the move empties buffer.
    // The move leaves the buffer object where it is, so the base's pointer stays valid.
    explicit OwningStream(std::unique_ptr<std::streambuf> buffer) : std::ostream(buffer.get()), m_pBuffer(std::move(buffer))
    {
    }
    // Members are destroyed before the base, so this is the last moment at which the stream still
    // has a living buffer.
    ~OwningStream() override { flush(); }

private:
    std::unique_ptr<std::streambuf> m_pBuffer;
};

} // namespace

OutputFolder OutputFolder::CreatePrivate()
{
    return OutputFolder(output_file::MakePrivateFolder(Poco::Path(Poco::Path::temp(), "velcore-demo-").toString()));
}

OutputFolder OutputFolder::Use(const std::string& path)
{
    output_file::MakeFolder(path);
    return OutputFolder(path);
}

std::string OutputFolder::FilePath(const std::string& name) const
{
    // The slash marks the stored path as a folder, so "out" and "trace.xml" give trace.xml inside
    // out.
    return Poco::Path(Poco::Path(m_sPath + "/"), name).toString();
}

std::unique_ptr<std::ostream> OutputFolder::NewFile(const std::string& name) const
{
    return std::make_unique<OwningStream>(output_file::CreateNew(FilePath(name)));
}

} // namespace workshop
