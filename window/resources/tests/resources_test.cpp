// Reads this test program's own resources, which every executable of the Windows
// build carries: the icon group, the version block and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The layout of an RT_GROUP_ICON resource (documented, but in no SDK header).
#pragma pack(push, 2)
struct GroupIconHeader {
  // Six bytes in all; the type field must be 1 for an icon group, and count gives how many
  // GroupIconEntry records follow.
  WORD reserved;
  WORD type;
  WORD count;
};
// With 2-byte packing each entry takes 14 bytes; icon_id names the RT_ICON resource that holds the
// image, and bytes gives that image's size.
struct GroupIconEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD icon_id;
};
#pragma pack(pop)

// Id of the icon group that both icon tests look up.
constexpr WORD kIconGroup = 32512;
constexpr WORD kManifestType = 24;

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Nothing when there is no such resource in that language.
std::string_view resource_bytes(const wchar_t* type, WORD id, WORD language) {
  // A null module means the running executable, so the test reads its own resources, and asking
  // the exact language makes a group in any other language count as missing.
  HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), language);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  // The view points into the loaded module's image and is not copied.
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

TEST(Resources, IconGroupHoldsThreePngImagesInEnglish) {
  const std::string_view group = resource_bytes(RT_GROUP_ICON, kIconGroup, kEnglishUs);
  // Checked before the memcpy so that a short or missing resource is never read past its end.
  ASSERT_GE(group.size(), sizeof(GroupIconHeader)) << "no icon group " << kIconGroup << " in English (US)";
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 3);
  // The group must be exactly 6 + 3 × 14 = 48 bytes, so each entry below can be copied without
  // further bounds checks.
  ASSERT_EQ(group.size(), sizeof header + 3 * sizeof(GroupIconEntry));

  // Entries are expected in ascending size order, the order the sides are listed here.
  const std::array<int, 3> sides = {32, 48, 256};
  for (int i = 0; i < 3; ++i) {
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    // The width field is one byte, so a side of 256 is stored as 0.
    const int side = entry.width == 0 ? 256 : entry.width;
    EXPECT_EQ(side, sides[i]);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bit_count, 32);
    const std::string_view image = resource_bytes(RT_ICON, entry.icon_id, kEnglishUs);
    EXPECT_EQ(image.size(), entry.bytes) << "image " << side;
    // The image must begin with the PNG file signature, so an image stored as a bitmap fails here.
    EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "image " << side << " is not stored as PNG";
  }
}

TEST(Resources, IconGroupLoadsAsAnIconOfTheAskedSize) {
  for (const int side : {32, 48, 256}) {
    // Each side is asked in turn, and the loaded icon's colour bitmap must have exactly that width
    // and height.
    HANDLE icon =
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, side, side, 0);
    ASSERT_NE(icon, nullptr) << side << ": error " << GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, side);
    EXPECT_EQ(colour.bmHeight, side);
    // GetIconInfo hands back both bitmaps for the caller to delete, in addition to destroying the
    // icon itself.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(static_cast<HICON>(icon));
  }
}

class VersionBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the number of characters written without the terminating NUL, so
    // the resize trims the buffer to the path.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    DWORD ignored = 0;
    // A size of zero means there is no version block, and the next assertion reports it.
    block_.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block_.empty()) << "no version block: error " << GetLastError();
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block_.size()), block_.data()));
  }

  // The returned view points into block_, so it is valid only while the fixture lives and block_
  // is not resized.
  std::string_view value(const wchar_t* name) {
    void* data = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block_.data(), name, &data, &size)) return {};
    return {static_cast<const char*>(data), size};
  }

  std::wstring text(const std::wstring& name) {
    // The table key is language 0000 followed by code page 04b0 in hex, the same pair that
    // OneNeutralUnicodeStringTable expects in the translation list.
    const std::wstring path = L"\\StringFileInfo\\000004b0\\" + name;
    const std::string_view bytes = value(path.c_str());
    std::wstring result(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size());
    // VerQueryValueW counts characters here, the terminating NUL included.
    while (!result.empty() && result.back() == L'\0') result.pop_back();
    return result;
  }

 private:
  std::vector<char> block_;
};

TEST_F(VersionBlock, FixedPartNamesTheProjectVersionAndAnApplication) {
  const std::string_view fixed_bytes = value(L"\\");
  // The root path yields the fixed-size record, so its size must match the struct before it is
  // copied.
  ASSERT_EQ(fixed_bytes.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, fixed_bytes.data(), sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // MAKELONG puts its second argument in the high word, so version 1.4.2 gives 0x00010004 for the
  // high part and 0x00020000 for the low, whose low word is always 0 here.
  const DWORD version_ms = MAKELONG(PELL_VERSION_MINOR, PELL_VERSION_MAJOR);
  const DWORD version_ls = MAKELONG(0, PELL_VERSION_PATCH);
  EXPECT_EQ(fixed.dwFileVersionMS, version_ms);
  EXPECT_EQ(fixed.dwFileVersionLS, version_ls);
  EXPECT_EQ(fixed.dwProductVersionMS, version_ms);
  EXPECT_EQ(fixed.dwProductVersionLS, version_ls);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3fu);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, 0x40004u);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed.dwFileSubtype, 0u);
}

TEST_F(VersionBlock, OneNeutralUnicodeStringTable) {
  const std::string_view translation = value(L"\\VarFileInfo\\Translation");
  // Four bytes are exactly one language and code page pair, so the block lists a single
  // translation.
  ASSERT_EQ(translation.size(), 4u);
  WORD pair[2];
  std::memcpy(pair, translation.data(), sizeof pair);
  EXPECT_EQ(pair[0], 0x0000);
  EXPECT_EQ(pair[1], 0x04b0);

  EXPECT_EQ(text(L"CompanyName"), L"pell");
  EXPECT_EQ(text(L"FileDescription"), L"Pell Settings");
  EXPECT_EQ(text(L"ProductName"), L"Pell Settings");
  EXPECT_EQ(text(L"FileVersion"), PELL_VERSION_TEXT);
  EXPECT_EQ(text(L"ProductVersion"), PELL_VERSION_TEXT);
}

TEST(Resources, ManifestDependsOnlyOnCommonControlsSix) {
  const std::string_view manifest =
      resource_bytes(MAKEINTRESOURCEW(kManifestType), 1, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
  const auto dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string_view::npos) << manifest;
  // A second search from one past the first match must find nothing, so the manifest has exactly
  // one dependency.
  EXPECT_EQ(manifest.find("<dependentAssembly>", dependency + 1), std::string_view::npos) << manifest;
  // If the closing tag is missing, find yields npos and substr clamps, so identity runs to the end
  // of the manifest.
  const std::string_view identity =
      manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
  for (const char* attribute :
       {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")", R"(version="6.0.0.0")",
        R"(processorArchitecture="*")", R"(publicKeyToken="6595b64144ccf1df")", R"(language="*")"}) {
    EXPECT_NE(identity.find(attribute), std::string_view::npos) << attribute << " missing in " << identity;
  }
  // These names must not appear anywhere in the manifest, not just inside the dependency.
  for (const char* absent : {"requestedExecutionLevel", "dpiAware", "supportedOS"}) {
    EXPECT_EQ(manifest.find(absent), std::string_view::npos) << absent;
  }
}

}  // namespace
