// SPDX-License-Identifier: MIT
// What the .exe carries besides its code: the icon, the form definition, the manifest, the
// version and the DLLs it imports, read from the built horone.exe as Windows reads them.
#include "colour/colour.h"
#include "vcl/formdef.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// horone.exe lies two folders above this test, as the build lays them out.
std::wstring programPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path);
    for (int i = 0; i < 3; ++i) {
        self.resize(self.find_last_of(L'\\'));
    }
    return self + L"\\horone.exe";
}

class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(programPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "no horone.exe beside the tests";
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    std::string_view resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr) {
            return {};
        }
        return {static_cast<const char*>(LockResource(LoadResource(module_, found))),
                SizeofResource(module_, found)};
    }
    HMODULE module_ = nullptr;
};

TEST_F(ProgramResources, CarriesTheFormDefinitionItReadsAtStart) {
    std::string_view definition = resource(L"UNIT1", MAKEINTRESOURCEW(10));
    ASSERT_FALSE(definition.empty());
    vcl::FormDesign form = vcl::ReadFormDefinition(definition, "UNIT1", "TForm1");
    EXPECT_EQ(form.caption, "ホロネ(V11.5.22)");
    EXPECT_EQ(form.components.size(), 36u);
}

TEST_F(ProgramResources, CarriesTheIconOfTheDefinition) {
    // The icon group and its one 16 x 16 picture of 16 colours.
    HRSRC group = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<const unsigned char*>(LockResource(LoadResource(module_, group)));
    EXPECT_EQ(directory[4], 1); // one picture
    EXPECT_EQ(directory[6], 16);
    EXPECT_EQ(directory[7], 16);
    EXPECT_EQ(directory[8], 16);
}

TEST_F(ProgramResources, AsksForVisualStylesAndPerMonitorDpi) {
    std::string manifest(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("true/pm"), std::string::npos);
}

TEST_F(ProgramResources, NamesItselfInItsVersion) {
    std::string_view version = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    ASSERT_FALSE(version.empty());
    // VS_VERSIONINFO is UTF-16 throughout; the product's name and version stand in it.
    std::wstring_view text(reinterpret_cast<const wchar_t*>(version.data()),
                           version.size() / sizeof(wchar_t));
    auto name = text.find(L"ProductName");
    ASSERT_NE(name, std::wstring_view::npos);
    EXPECT_NE(text.find(L"\x30DB\x30ED\x30CD", name), std::wstring_view::npos);
    EXPECT_NE(text.find(L"11.5.22"), std::wstring_view::npos);
    // The fixed part: file version 11.5.22.0.
    auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(version.data() +
                                                            version.find("\xBD\x04\xEF\xFE"));
    EXPECT_EQ(fixed->dwFileVersionMS, (11u << 16) | 5u);
    EXPECT_EQ(fixed->dwFileVersionLS, 22u << 16);
}

TEST_F(ProgramResources, NeedsNoDllBeyondWindowsOwn) {
    // Mapped as an image, the module's low bits only mark it as a resource module.
    auto* base = reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(module_) &
                                                        ~std::uintptr_t{3});
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);
    std::set<std::string> dlls;
    for (auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        std::string name(reinterpret_cast<const char*>(base + entry->Name));
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        dlls.insert(name);
    }
    EXPECT_EQ(dlls,
              (std::set<std::string>{"gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"}));
    // A program for the Windows GUI, not the console.
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

} // namespace
