#include "framework/pluginloader.h"

#include <QFile>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The ELF header of the program itself, placed by the linker: what this build is (class, byte
// order, machine), so a library for any other build is told apart.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace fw {

namespace {

bool preadAll(int fd, void* out, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        if (offset > std::uint64_t(std::numeric_limits<off_t>::max())) return false;
        const ssize_t r = ::pread(fd, p, size, off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        size -= std::size_t(r);
        offset += std::uint64_t(r);
    }
    return true;
}

// Whether [offset, offset + size) lies inside a file of fileSize bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Whether the open file is a shared library of this build whose headers the file holds whole. The
// loader maps every loadable segment straight from the file: a segment that runs past the end of
// a cut file (an interrupted copy or upgrade) is a fault (SIGBUS) the first time the loader
// touches it, not an error it can report. A cut file loses its tail first, where the section
// headers lie, so those are asked to be there as well.
bool wholeLibraryOfThisBuild(int fd, std::uint64_t fileSize) {
    ElfW(Ehdr) h{};
    if (!preadAll(fd, &h, sizeof h, 0)) return false;
    const ElfW(Ehdr)& own = __ehdr_start;
    if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) return false;
    if (h.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || h.e_ident[EI_DATA] != own.e_ident[EI_DATA]) return false;
    if (h.e_ident[EI_VERSION] != EV_CURRENT || h.e_type != ET_DYN || h.e_machine != own.e_machine) return false;
    if (h.e_phentsize != sizeof(ElfW(Phdr)) || h.e_phnum == 0 || h.e_phnum == PN_XNUM) return false;
    const std::uint64_t headers = std::uint64_t(h.e_phnum) * sizeof(ElfW(Phdr));
    if (!inside(h.e_phoff, headers, fileSize)) return false;
    if (h.e_shoff != 0 && !inside(h.e_shoff, std::uint64_t(h.e_shnum) * h.e_shentsize, fileSize)) return false;
    std::vector<ElfW(Phdr)> segments(h.e_phnum);
    if (!preadAll(fd, segments.data(), std::size_t(headers), h.e_phoff)) return false;
    bool loads = false;
    for (const ElfW(Phdr)& p : segments) {
        if (p.p_type != PT_LOAD) continue;
        if (!inside(p.p_offset, p.p_filesz, fileSize)) return false;
        loads = true;
    }
    return loads;
}

// A descriptor of the library file at path, or -1 when there is none to load: nothing there, not
// a regular file (a FIFO, a device, a folder), closed to us, or not a whole library of this build.
// What was checked is described in checked.
int openLibrary(const char* path, struct stat& checked) {
    // Without O_NONBLOCK, opening a FIFO nobody writes to would wait for ever.
    int fd;
    do fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &checked) != 0 || !S_ISREG(checked.st_mode) || checked.st_size <= 0 ||
        !wholeLibraryOfThisBuild(fd, std::uint64_t(checked.st_size))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The file behind a mapping, as the kernel names it in /proc/self/maps.
struct MappedFile {
    std::uintptr_t start = 0, end = 0;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    bool operator==(const MappedFile& o) const { return major == o.major && minor == o.minor && inode == o.inode; }
};

// The process's mappings; false when /proc is not there to tell them.
bool readMappings(std::vector<MappedFile>& out) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return false;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, maps)) {
        MappedFile m;
        unsigned long start = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*x %x:%x %llu", &start, &end, &m.major, &m.minor, &m.inode) == 5) {
            m.start = start;
            m.end = end;
            out.push_back(m);
        }
        // The rest of a line longer than the buffer (a long file name) is no mapping of its own.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, maps)) {
        }
    }
    std::fclose(maps);
    return true;
}

const MappedFile* mappingAt(const std::vector<MappedFile>& maps, std::uintptr_t address) {
    for (const MappedFile& m : maps)
        if (address >= m.start && address < m.end) return &m;
    return nullptr;
}

struct Segments {
    const link_map* map = nullptr;
    std::vector<std::uintptr_t> fromFile;  // an address in each segment mapped from the file
};

int collectSegments(dl_phdr_info* info, std::size_t, void* data) {
    auto* s = static_cast<Segments*>(data);
    if (info->dlpi_addr != s->map->l_addr || !info->dlpi_name || std::strcmp(info->dlpi_name, s->map->l_name) != 0) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type == PT_LOAD && p.p_filesz > 0) s->fromFile.push_back(info->dlpi_addr + p.p_vaddr);
    }
    return 1;
}

// Whether the loaded library is the file checked through fd. Every segment the loader mapped from
// a file is asked to come from that very file: the device and inode /proc/self/maps gives for the
// mapping are those of what was mapped, whatever the name means by now. The checked file is named
// the same way, through a page of it mapped here: where a file system shows a mapping under
// another device and inode than stat gives (an overlay's lower file, on some kernels), like is
// still compared with like. Without /proc, the file the library's name means now is all there is to go by.
bool isCheckedFile(void* library, int fd, const struct stat& checked) {
    link_map* map = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return false;
    Segments segments;
    segments.map = map;
    if (::dl_iterate_phdr(collectSegments, &segments) == 0 || segments.fromFile.empty()) return false;

    void* page = ::mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, fd, 0);
    if (page == MAP_FAILED) return false;
    std::vector<MappedFile> maps;
    const bool proc = readMappings(maps);
    const MappedFile* ours = proc ? mappingAt(maps, reinterpret_cast<std::uintptr_t>(page)) : nullptr;
    const MappedFile own = ours ? *ours : MappedFile{};
    ::munmap(page, 1);
    if (!proc) {
        struct stat named {};
        return ::stat(map->l_name, &named) == 0 && named.st_dev == checked.st_dev && named.st_ino == checked.st_ino;
    }
    if (!ours) return false;
    for (const std::uintptr_t address : segments.fromFile) {
        const MappedFile* m = mappingAt(maps, address);
        if (!m || !(*m == own)) return false;
    }
    return true;
}
}  // namespace

PluginMainFn LoadPluginLibrary(const QString& path) {
    // The library is loaded under its file's own absolute name, links resolved: the loader's list
    // of libraries is read from outside the process too (a debugger, a crash reporter, dladdr's
    // callers), and a name that means this file only from inside it (/proc/self/fd/N) leads those
    // to another file, or to a pipe that never answers.
    const QByteArray given = QFile::encodeName(path);
    char* resolved = ::realpath(given.constData(), nullptr);
    if (!resolved) return nullptr;
    const std::string file = resolved;
    std::free(resolved);
    struct stat checked {};
    const int fd = openLibrary(file.c_str(), checked);
    if (fd < 0) return nullptr;
    if (quorrilPluginBeforeLoad) quorrilPluginBeforeLoad(file.c_str());
    // By name, the loader opens the file anew, or answers a library it holds under that name
    // already; either way, what it answers must be the file that was checked. Anything else (the
    // file replaced in between, or a library of that name loaded from an older file) is let go, as
    // a file that fails the check is.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const bool same = library && isCheckedFile(library, fd, checked);
    ::close(fd);
    if (!library) return nullptr;
    if (!same) {
        ::dlclose(library);
        return nullptr;
    }
    // The library stays loaded for the rest of the run: its records and routines are in use.
    return reinterpret_cast<PluginMainFn>(::dlsym(library, QUORRIL_PLUGIN_ENTRY));
}

}  // namespace fw
