#include "examples/painter/Drawing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "foundation/SysUtils.h"

namespace velt {

namespace {

// The largest drawing file read.
constexpr int64_t kMaxDrawingFile = int64_t(256) << 20;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the bytes begin, after blanks and line ends, with "object (".
bool LooksLikeText(TMemoryStream& m) {
    const auto* p = static_cast<const char*>(m.Memory());
    const int64_t n = m.GetSize();
    int64_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) ++i;
    static const std::string kStart = "object (";
    if (n - i < int64_t(kStart.size())) return false;
    for (size_t k = 0; k < kStart.size(); ++k)
        if (std::tolower(uint8_t(p[i + int64_t(k)])) != uint8_t(kStart[k])) return false;
    return true;
}

// The bytes of a drawing file. Only a regular file is read: a pipe or a
// device could keep the window waiting for ever, so the file is opened
// without waiting and looked at before anything is read from it.
void ReadDrawingFile(const std::string& fileName, TMemoryStream& m) {
    const auto refused = [&](const std::string& why) { return EFOpenError("Cannot open \"" + fileName + "\": " + why); };
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw refused(std::strerror(errno));
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw refused(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw refused("it is not a file");
    // Read to the end: some files (those of /proc) tell a size of 0.
    m.SetSize(0);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw refused(std::strerror(errno));
        if (n == 0) break;
        if (m.GetSize() + n > kMaxDrawingFile) throw refused("it is too large for a drawing");
        m.WriteBuffer(buf, n);
    }
}

}  // namespace

TDrawingForm DrawingFormOf(const std::string& fileName) {
    const std::string l = Lower(fileName);
    if (EndsWith(l, ".grt")) return dfText;
    if (EndsWith(l, ".grf")) return dfBinary;
    throw EInOutError("\"" + fileName + "\": a drawing is saved as .grt (text) or .grf (binary root file)");
}

TVerUdovPtr<TGrfRootComp> LoadDrawing(const std::string& fileName) {
    TMemoryStream m;
    ReadDrawingFile(fileName, m);
    try {
        return LoadDrawingFrom(m);
    } catch (const std::exception& e) {
        throw EReadError("Cannot open \"" + fileName + "\": " + e.what());
    }
}

TVerUdovPtr<TGrfRootComp> LoadDrawingFrom(TMemoryStream& m) {
    m.SetPosition(0);
    if (LooksLikeText(m)) {
        TTextReader reader(m);
        TVerUdovPtr<> comp = reader.ReadComp();
        if (!comp) throw EReadError("no drawing in it");
        if (!dynamic_cast<TGrfRootComp*>(comp.get()))
            throw EReadError("it holds a " + comp->ClassName() + ", not a drawing");
        return TVerUdovPtr<TGrfRootComp>(static_cast<TGrfRootComp*>(comp.release()));
    }
    TVerUdovPtr<TGrfRootComp> root = TVerUdov::NewRoot<TGrfRootComp>();
    root->LoadFromStream(m);
    return root;
}

std::string DrawingBytes(TGrfRootComp& root, TDrawingForm form) {
    TMemoryStream m;
    if (form == dfBinary) {
        root.SaveToStream(m);
    } else {
        TTextWriter writer(m);
        writer.WriteComp(&root);
    }
    return std::string(static_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

std::string ReopenedBytes(TGrfRootComp& root, TDrawingForm form) {
    std::string bytes = DrawingBytes(root, form);
    if (form != dfBinary) return bytes;
    // The binary form carries the selection and other states that reading
    // clears: what counts is what reopening gives.
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    TVerUdovPtr<TGrfRootComp> again = LoadDrawingFrom(m);
    return DrawingBytes(*again, dfBinary);
}

void SaveDrawing(TGrfRootComp& root, const std::string& fileName) {
    const std::string bytes = DrawingBytes(root, DrawingFormOf(fileName));
    AtomicWriteFile(fileName, bytes.data(), bytes.size());
}

}  // namespace velt
