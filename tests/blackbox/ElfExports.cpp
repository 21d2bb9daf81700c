/*
 * Loads a 64-bit ELF file into memory, walks its section headers to the dynamic symbol table and
 * takes each exported name from the string table linked to it.
 */
#include "ElfExports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

template <class T>
T Ler(const std::vector<char>& dados, std::size_t offset) {
  // Copying with memcpy lets a structure be read from an offset that is not aligned for T.
  if (offset + sizeof(T) > dados.size()) throw std::runtime_error("truncated ELF file");
  T valor;
  std::memcpy(&valor, dados.data() + offset, sizeof(T));
  return valor;
}

}  // namespace

std::vector<std::string> SimbolosExportados(const std::string& path) {
  std::ifstream arquivo(path, std::ios::binary);
  const std::vector<char> dados((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  // A file that cannot be opened leaves dados empty, so this read throws.
  const auto cabecalho = Ler<Elf64_Ehdr>(dados, 0);
  if (std::memcmp(cabecalho.e_ident, ELFMAG, SELFMAG) != 0) throw std::runtime_error("not an ELF file");

  std::vector<std::string> nomes;
  for (int i = 0; i < cabecalho.e_shnum; ++i) {
    const auto secao = Ler<Elf64_Shdr>(dados, cabecalho.e_shoff + i * sizeof(Elf64_Shdr));
    if (secao.sh_type != SHT_DYNSYM) continue;
    // For a symbol table, sh_link is the section index of its string table.
    const auto strtab = Ler<Elf64_Shdr>(dados, cabecalho.e_shoff + secao.sh_link * sizeof(Elf64_Shdr));
    for (std::size_t s = 0; s < secao.sh_size / sizeof(Elf64_Sym); ++s) {
      const auto simbolo = Ler<Elf64_Sym>(dados, secao.sh_offset + s * sizeof(Elf64_Sym));
      const int ligacao = ELF64_ST_BIND(simbolo.st_info);
      // SHN_UNDEF marks a symbol the library imports rather than defines.
      if (simbolo.st_shndx == SHN_UNDEF || (ligacao != STB_GLOBAL && ligacao != STB_WEAK)) continue;
      nomes.emplace_back(dados.data() + strtab.sh_offset + simbolo.st_name);
    }
  }
  return nomes;
}
