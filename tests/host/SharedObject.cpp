#include "host/SharedObject.h"

#include <elf.h>

#include <cstring>
#include <optional>

namespace hosttest
{
namespace
{
/** The file's bytes, read through checks: every record and string must lie inside them. */
class Bytes
{
public:
    explicit Bytes (const juce::MemoryBlock& block)
        : data (static_cast<const char*> (block.getData()))
        , size (block.getSize())
    {
    }

    template <typename Record>
    std::optional<Record> record (uint64_t offset) const
    {
        if (offset > size || size - offset < sizeof (Record))
            return std::nullopt;
        Record r;
        std::memcpy (&r, data + offset, sizeof (Record));
        return r;
    }

    /** The NUL-terminated text at `offset` into a string table section. */
    std::optional<juce::String> text (const Elf64_Shdr& table, uint64_t offset) const
    {
        if (table.sh_offset > size || table.sh_size > size - table.sh_offset || offset >= table.sh_size)
            return std::nullopt;
        const auto* start = data + table.sh_offset + offset;
        const auto* end = static_cast<const char*> (std::memchr (start, 0, table.sh_size - offset));
        if (end == nullptr)
            return std::nullopt;
        return juce::String::fromUTF8 (start, (int) (end - start));
    }

private:
    const char* data;
    size_t size;
};
} // namespace

SharedObject SharedObject::read (const juce::File& file)
{
    SharedObject so;
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
    {
        so.error = "cannot read " + file.getFullPathName();
        return so;
    }
    const Bytes bytes (block);
    const auto fail = [&so] (const juce::String& why)
    {
        so.error = why;
        return so;
    };

    const auto header = bytes.record<Elf64_Ehdr> (0);
    if (!header || std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB ||
        header->e_shentsize != sizeof (Elf64_Shdr))
        return fail ("not a 64-bit little-endian ELF file");

    std::vector<Elf64_Shdr> shdrs;
    for (uint64_t i = 0; i < header->e_shnum; ++i)
    {
        const auto s = bytes.record<Elf64_Shdr> (header->e_shoff + i * sizeof (Elf64_Shdr));
        if (!s)
            return fail ("section header " + juce::String ((int) i) + " lies outside the file");
        shdrs.push_back (*s);
    }
    if (header->e_shstrndx >= shdrs.size())
        return fail ("no section name table");

    const auto linked = [&shdrs] (const Elf64_Shdr& s) -> const Elf64_Shdr*
    { return s.sh_link < shdrs.size() ? &shdrs[s.sh_link] : nullptr; };

    for (const auto& s : shdrs)
    {
        const auto name = bytes.text (shdrs[header->e_shstrndx], s.sh_name);
        if (!name)
            return fail ("a section name lies outside its table");
        so.sections.add (*name);

        const auto* strings = linked (s);
        if (strings == nullptr)
            continue;

        if (s.sh_type == SHT_DYNAMIC)
            for (uint64_t at = 0; at + sizeof (Elf64_Dyn) <= s.sh_size; at += sizeof (Elf64_Dyn))
            {
                const auto entry = bytes.record<Elf64_Dyn> (s.sh_offset + at);
                if (!entry)
                    return fail ("the dynamic section lies outside the file");
                if (entry->d_tag == DT_NULL)
                    break;
                if (entry->d_tag != DT_NEEDED)
                    continue;
                const auto library = bytes.text (*strings, entry->d_un.d_val);
                if (!library)
                    return fail ("a needed library's name lies outside its table");
                so.needed.add (*library);
            }

        if (s.sh_type == SHT_DYNSYM)
            for (uint64_t at = sizeof (Elf64_Sym); at + sizeof (Elf64_Sym) <= s.sh_size;
                 at += sizeof (Elf64_Sym))
            {
                const auto symbol = bytes.record<Elf64_Sym> (s.sh_offset + at);
                if (!symbol)
                    return fail ("the dynamic symbols lie outside the file");
                const auto binding = ELF64_ST_BIND (symbol->st_info);
                const auto visibility = ELF64_ST_VISIBILITY (symbol->st_other);
                if (symbol->st_shndx == SHN_UNDEF ||
                    (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
                    (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
                    continue;
                const auto symbolName = bytes.text (*strings, symbol->st_name);
                if (!symbolName)
                    return fail ("a symbol's name lies outside its table");
                so.exported.add (*symbolName);
            }

        if (s.sh_type == SHT_GNU_verneed)
        {
            uint64_t at = s.sh_offset;
            for (uint64_t n = 0; n < s.sh_info; ++n)
            {
                const auto need = bytes.record<Elf64_Verneed> (at);
                const auto library = need ? bytes.text (*strings, need->vn_file) : std::nullopt;
                if (!library)
                    return fail ("a version need lies outside the file");
                auto& versions = so.versionsNeeded[*library];
                uint64_t auxAt = at + need->vn_aux;
                for (int k = 0; k < need->vn_cnt; ++k)
                {
                    const auto aux = bytes.record<Elf64_Vernaux> (auxAt);
                    const auto version = aux ? bytes.text (*strings, aux->vna_name) : std::nullopt;
                    if (!version)
                        return fail ("a needed version lies outside the file");
                    versions.add (*version);
                    auxAt += aux->vna_next;
                }
                at += need->vn_next;
            }
        }
    }

    so.ok = true;
    return so;
}

juce::File moduleOfBundle (const juce::File& bundle)
{
    for (const auto& folder :
         bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
        for (const auto& module : folder.findChildFiles (juce::File::findFiles, false, "*.so"))
            return module;
    return bundle.getChildFile ("Contents/x86_64-linux/missing.so");
}
} // namespace hosttest
