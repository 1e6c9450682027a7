/*
 * Gathers what trimImage needs: the page ranges it may drop, whether a tracer is attached, and
 * addresses of code. readOnlyImage walks the program headers on its first call and keeps the
 * result, as the image stays where it was loaded.
 */
#include "core/system/ImageTrim.h"

#include <cstdint>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <string>
#include <unistd.h>

namespace {

// Walks the dynamic table to its DT_NULL end; text relocations are marked by an entry of their own
// or by a bit in DT_FLAGS.
bool hasTextRelocations(const dl_phdr_info& info, const ElfW(Phdr) & dynamic) {
    for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + dynamic.p_vaddr);
         d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL) != 0)) {
            return true;
        }
    }
    return false;
}

// The whole pages of the first object's segments that are mapped read-only
// from its file, the code last: the trim of the others calls through the
// code's stubs, which would page the code around them back in. The first
// object is the program itself.
int findReadOnly(dl_phdr_info* info, std::size_t, void* out) {
    auto& found = *static_cast<std::vector<ImageSegment>*>(out);
    std::vector<ImageSegment> code;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_DYNAMIC && hasTextRelocations(*info, segment)) {
            return 1;
        }
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) {
            continue;
        }
        const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        // The start is rounded up and the end down, so no page shared with a neighbour is taken.
        // With pages of 0x1000, 0x1234 to 0x4234 gives 0x2000 to 0x4000; a segment within one page
        // gives nothing.
        const std::uintptr_t start = (from + page - 1) / page * page;
        const std::uintptr_t end = (from + segment.p_filesz) / page * page;
        if (end > start) {
            ((segment.p_flags & PF_X) != 0 ? code : found)
                .push_back({reinterpret_cast<void*>(start), end - start});
        }
    }
    found.insert(found.end(), code.begin(), code.end());
    // A result other than zero stops dl_iterate_phdr after the first object.
    return 1;
}

} // namespace

const std::vector<ImageSegment>& readOnlyImage() {
    static const std::vector<ImageSegment> segments = [] {
        std::vector<ImageSegment> found;
        dl_iterate_phdr(findReadOnly, &found);
        return found;
    }();
    return segments;
}

bool isTraced() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("TracerPid:")) {
            // The label is 10 characters long, and stol skips the blank after it; 0 means no
            // tracer.
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
}

// Inlined, it would give the return address of its caller's caller instead.
[[gnu::noinline]] const void* codeHere() {
    return __builtin_extract_return_addr(__builtin_return_address(0));
}

Madvise madviseItself() {
    static const auto found = reinterpret_cast<Madvise>(dlsym(RTLD_DEFAULT, "madvise"));
    return found != nullptr ? found : &madvise;
}
