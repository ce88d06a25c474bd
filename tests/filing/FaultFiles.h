// Files made for the fault tests: pages that load, pages that cannot, and a folder's whole
// content to compare byte for byte before and after.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pendlar::test {

// A small page image that loads (PNG, a shade of its own).
std::string GoodPage(int shade);
// A PNG cut off in the middle of its image data.
std::string DamagedPage();
// A 65-byte PNG whose header claims 20000 x 20000 pixels.
std::string HugeClaimPage();

// Every file below a folder, hidden ones too: relative path -> bytes.
using FolderContent = std::map<std::string, std::string>;
FolderContent ContentBelow(const std::filesystem::path& folder);
// The same content with each file's bytes as their size and hash, for messages of a
// readable length when large files differ.
std::map<std::string, std::string> Digest(const FolderContent& content);
// Writes every file of a content below a folder.
void WriteContent(const std::filesystem::path& folder, const FolderContent& content);

} // namespace pendlar::test
