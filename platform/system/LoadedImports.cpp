#include "platform/system/LoadedImports.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>

namespace {

// The relocations that fill a slot with a function's address, which the object then calls
// through; others (copies of data, relative ones) name no imported call.
bool fillsACallSlot(unsigned type)
{
#if defined(__x86_64__)
    return type == R_X86_64_JUMP_SLOT || type == R_X86_64_GLOB_DAT || type == R_X86_64_64;
#elif defined(__aarch64__)
    return type == R_AARCH64_JUMP_SLOT || type == R_AARCH64_GLOB_DAT || type == R_AARCH64_ABS64;
#else
#error "LoadedImports: name the relocations that fill a call slot on this architecture"
#endif
}

struct Search {
    const char *soname;
    std::vector<LoadedImports::Import> found;
};

int visit(dl_phdr_info *info, size_t, void *data)
{
    auto &search = *static_cast<Search *>(data);
    const ElfW(Addr) base = info->dlpi_addr;
    const ElfW(Dyn) *dynamic = nullptr;
    ElfW(Addr) low = ~ElfW(Addr)(0);
    ElfW(Addr) high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(base + segment.p_vaddr);
        if (segment.p_type == PT_LOAD) {
            low = std::min(low, base + segment.p_vaddr);
            high = std::max(high, base + segment.p_vaddr + segment.p_memsz);
        }
    }
    if (!dynamic)
        return 0;

    ElfW(Addr) strtab = 0, symtab = 0, jmprel = 0, rela = 0;
    size_t pltSize = 0, relaSize = 0;
    std::vector<ElfW(Xword)> needed;
    for (const ElfW(Dyn) *d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_STRTAB: strtab = d->d_un.d_ptr; break;
        case DT_SYMTAB: symtab = d->d_un.d_ptr; break;
        case DT_JMPREL: jmprel = d->d_un.d_ptr; break;
        case DT_PLTRELSZ: pltSize = d->d_un.d_val; break;
        case DT_RELA: rela = d->d_un.d_ptr; break;
        case DT_RELASZ: relaSize = d->d_un.d_val; break;
        case DT_NEEDED: needed.push_back(d->d_un.d_val); break;
        default: break;
        }
    }
    if (!strtab || !symtab)
        return 0;
    // The loader turns the dynamic section's addresses into run-time ones where it may write
    // the section; where it left them as they are in the file, they are offsets from the base.
    const auto runTime = [base](ElfW(Addr) address) { return address < base ? base + address : address; };
    const char *strings = reinterpret_cast<const char *>(runTime(strtab));
    bool needs = false;
    for (ElfW(Xword) name : needed)
        needs = needs || std::strcmp(strings + name, search.soname) == 0;
    if (!needs)
        return 0;

    const auto *symbols = reinterpret_cast<const ElfW(Sym) *>(runTime(symtab));
    const std::string object = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
    const auto scan = [&](ElfW(Addr) table, size_t size) {
        if (!table)
            return;
        const auto *entries = reinterpret_cast<const ElfW(Rela) *>(runTime(table));
        for (size_t i = 0; i < size / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela) &r = entries[i];
            const ElfW(Sym) &symbol = symbols[ELF64_R_SYM(r.r_info)];
            if (!fillsACallSlot(unsigned(ELF64_R_TYPE(r.r_info))) || ELF64_R_SYM(r.r_info) == 0
                || symbol.st_shndx != SHN_UNDEF)
                continue;
            const auto slot = *reinterpret_cast<const ElfW(Addr) *>(base + r.r_offset);
            // A lazy slot not used yet still points back into the object itself.
            const bool bound = slot != 0 && (slot < low || slot >= high);
            search.found.push_back({object, strings + symbol.st_name,
                                    bound ? reinterpret_cast<const void *>(slot) : nullptr});
        }
    };
    scan(jmprel, pltSize);
    scan(rela, relaSize);
    return 0;
}

} // namespace

namespace LoadedImports {

std::vector<Import> ofObjectsNeeding(const char *soname)
{
    Search search{soname, {}};
    dl_iterate_phdr(visit, &search);
    return search.found;
}

} // namespace LoadedImports
