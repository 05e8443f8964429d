// The installed program as a desktop, a software centre and a packager see
// it: cmake --install puts the stripped binary, a desktop entry, the icon in
// the hicolor theme at every size launchers use, the AppStream metainfo, the
// manual page and the licence under a prefix, and the DEB package holds the
// same files and its changelog, passes lintian, and dpkg removes every file
// it put in. Each icon is read back with an independent decoder
// (ImageMagick) and compared with the program's picture.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBytesPerPixel = 4;  // red, green, blue, alpha
constexpr const char* kWindowClass = "WyrenoWndCls";  // the window's WM_CLASS class
constexpr const char* kBinary = "usr/bin/wyreno";
constexpr const char* kDesktopId = "cz.wyreno.wyreno";
constexpr const char* kDesktopEntry = "usr/share/applications/cz.wyreno.wyreno.desktop";
constexpr const char* kMetainfo = "usr/share/metainfo/cz.wyreno.wyreno.metainfo.xml";
// The icon's sizes in the hicolor theme: each is the 32 x 32 picture enlarged
// by the largest whole number of pixels that fits, centred.
constexpr int kIconSides[] = {32, 48, 64, 96, 128, 256, 512};
constexpr int kIconSide = 32;
constexpr const char* kManualPage = "usr/share/man/man6/wyreno.6.gz";
constexpr const char* kCopyright = "usr/share/doc/wyreno/copyright";
constexpr const char* kChangelog = "usr/share/doc/wyreno/changelog.gz";
// The packager these tests stand in for; the project has no address of its own.
constexpr const char* kTestMaintainer = "Wyreno Install Tests <install-tests@example.org>";

struct Output {
    int status;
    std::string text;
};

// Runs a shell command; its standard output and error, and its exit status.
Output RunCommand(const std::string& command)
{
    Output output{-1, ""};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.text.append(buffer, count);
    }
    const int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// A scratch directory, removed with what it holds.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/wyreno-install-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The key=value lines of a desktop entry's main group.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& file)
{
    std::map<std::string, std::string> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && line[0] != '#') {
            entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

std::string IconPath(int side)
{
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    return "usr/share/icons/hicolor/" + size + "/apps/wyreno.png";
}

// Fails unless the PNG decodes to the program's icon enlarged by whole pixels
// to fill a side x side square as far as it can, centred, transparency
// included.
testing::AssertionResult IsTheIcon(const fs::path& png, int side)
{
    const Output decoded = RunCommand("convert " + Quoted(png) + " -depth 8 rgba:-");
    const std::vector<std::uint32_t> icon = model::IconPixels();
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    if (decoded.status != 0 || decoded.text.size() != pixels * kBytesPerPixel) {
        return testing::AssertionFailure() << "ImageMagick read " << decoded.text.size()
                                           << " bytes (status " << decoded.status << ")";
    }
    const int scale = side / kIconSide;
    const int margin = (side - kIconSide * scale) / 2;
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto* rgba = reinterpret_cast<const unsigned char*>(decoded.text.data()) +
                               (static_cast<std::size_t>(y) * side + x) * kBytesPerPixel;
            const int iconX = x - margin;
            const int iconY = y - margin;
            const bool inside = iconX >= 0 && iconY >= 0 && iconX < kIconSide * scale &&
                                iconY < kIconSide * scale;
            const std::uint32_t rgb =
                inside ? icon[static_cast<std::size_t>(iconY / scale) * kIconSide + iconX / scale]
                       : 0;
            if (rgb == 0) {
                wrong += rgba[3] != 0 ? 1 : 0;
                continue;
            }
            wrong += rgba[0] != ((rgb >> 16) & 0xFFU) || rgba[1] != ((rgb >> 8) & 0xFFU) ||
                             rgba[2] != (rgb & 0xFFU) || rgba[3] != 0xFF
                         ? 1
                         : 0;
        }
    }
    if (wrong == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << wrong << " pixels differ from the icon";
}

// The DEB package built into the directory, with the given maintainer
// setting for cpack ("" to give none); the package's path, or "" with the
// output in *output.
std::string BuildPackage(const std::string& directory, const std::string& maintainer,
                         Output* output)
{
    const std::string configuration = std::string(WYRENO_BUILD_DIR) + "/CPackConfig.cmake";
    *output = RunCommand(std::string(WYRENO_CPACK) + " -G DEB -B " + Quoted(directory) +
                         " -D " + Quoted("CPACK_DEBIAN_PACKAGE_MAINTAINER=" + maintainer) +
                         " --config " + Quoted(configuration));
    for (const auto& item : fs::directory_iterator(directory)) {
        if (item.path().extension() == ".deb") {
            return item.path().string();
        }
    }
    return "";
}

TEST(Install, PutsTheProgramItsDesktopEntryAndItsIconUnderThePrefix)
{
    Scratch root;
    ASSERT_FALSE(root.path().empty());
    const Output installed = RunCommand("DESTDIR=" + Quoted(root.path()) + " " + WYRENO_CMAKE +
                                        " --install " + Quoted(WYRENO_BUILD_DIR) +
                                        " --prefix /usr --strip");
    ASSERT_EQ(installed.status, 0) << installed.text;
    const fs::path base = root.path();

    struct stat binary = {};
    ASSERT_EQ(stat((base / kBinary).c_str(), &binary), 0) << kBinary << " is missing";
    EXPECT_NE(binary.st_mode & S_IXUSR, 0U) << "the program cannot be run";

    ASSERT_TRUE(fs::exists(base / kDesktopEntry)) << kDesktopEntry << " is missing";
    const Output valid = RunCommand("desktop-file-validate " + Quoted(base / kDesktopEntry));
    EXPECT_EQ(valid.status, 0) << valid.text;
    std::map<std::string, std::string> entry = ReadDesktopEntry(base / kDesktopEntry);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Exec"], "wyreno");
    EXPECT_EQ(entry["StartupWMClass"], kWindowClass);  // the window is the entry's
    EXPECT_EQ(entry["Name"], "Wy\xc5\x99" "eno");

    EXPECT_EQ(entry["Icon"], "wyreno");

    for (const int side : kIconSides) {
        const std::string icon = IconPath(side);
        if (!fs::exists(base / icon)) {
            ADD_FAILURE() << icon << " is missing";
            continue;
        }
        EXPECT_TRUE(IsTheIcon(base / icon, side)) << icon;
    }

    // The software centre's entry: valid, and launching the desktop entry.
    ASSERT_TRUE(fs::exists(base / kMetainfo)) << kMetainfo << " is missing";
    if (RunCommand("command -v appstreamcli").status == 0) {
        const Output metainfo =
            RunCommand("appstreamcli validate --no-net " + Quoted(base / kMetainfo));
        EXPECT_EQ(metainfo.status, 0) << metainfo.text;
    } else {
        ADD_FAILURE() << "appstreamcli is not installed (scripts/deps installs appstream)";
    }
    std::ifstream metainfoFile(base / kMetainfo);
    const std::string metainfoText((std::istreambuf_iterator<char>(metainfoFile)),
                                   std::istreambuf_iterator<char>());
    EXPECT_NE(metainfoText.find(std::string("<id>") + kDesktopId + "</id>"), std::string::npos);
    EXPECT_NE(metainfoText.find(std::string("<launchable type=\"desktop-id\">") + kDesktopId +
                                ".desktop</launchable>"),
              std::string::npos)
        << metainfoText;

    // Installed with --strip: no symbol table.
    const Output sections = RunCommand("readelf -S " + Quoted(base / kBinary));
    EXPECT_EQ(sections.text.find(".symtab"), std::string::npos) << "the program has symbols";

    // The manual page, compressed, as man reads it; the licence.
    const Output manual = RunCommand("MANWIDTH=80 man -l " + Quoted(base / kManualPage));
    EXPECT_EQ(manual.status, 0) << manual.text;
    EXPECT_NE(manual.text.find("wyreno - draw a rolling-circle curve"), std::string::npos)
        << manual.text;
    std::ifstream copyright(base / kCopyright);
    const std::string licence((std::istreambuf_iterator<char>(copyright)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(licence.find("License: Expat"), std::string::npos) << licence;
    EXPECT_NE(licence.find(" Copyright (c) 2026 the Wy\xc5\x99" "eno authors"),
              std::string::npos)
        << licence;

    // Nothing else: no test programs, no tools.
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(base)) {
        if (item.is_regular_file()) {
            files.push_back(fs::relative(item.path(), base).string());
        }
    }
    std::vector<std::string> expected = {kBinary, kDesktopEntry, kMetainfo, kCopyright,
                                         kManualPage};
    for (const int side : kIconSides) {
        expected.push_back(IconPath(side));
    }
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST(Install, TheDebPackageHoldsTheSameFilesInstallsRemovesCleanlyAndPassesLintian)
{
    Scratch packages;
    ASSERT_FALSE(packages.path().empty());
    Output packed;
    const std::string deb = BuildPackage(packages.path(), kTestMaintainer, &packed);
    ASSERT_EQ(packed.status, 0) << packed.text;
    ASSERT_FALSE(deb.empty()) << "no .deb in " << packages.path() << ":\n" << packed.text;

    const Output contents = RunCommand("dpkg-deb -c " + Quoted(deb));
    ASSERT_EQ(contents.status, 0) << contents.text;
    std::vector<std::string> packaged = {kBinary,     kDesktopEntry, kMetainfo,
                                         kManualPage, kCopyright,    kChangelog};
    for (const int side : kIconSides) {
        packaged.push_back(IconPath(side));
    }
    for (const std::string& file : packaged) {
        EXPECT_NE(contents.text.find("./" + file), std::string::npos)
            << file << " is not in the package:\n" << contents.text;
    }
    const Output control =
        RunCommand("dpkg-deb -f " + Quoted(deb) + " Package Depends Maintainer");
    EXPECT_NE(control.text.find("Package: wyreno"), std::string::npos) << control.text;
    EXPECT_NE(control.text.find("libx11-6"), std::string::npos) << control.text;
    EXPECT_NE(control.text.find(std::string("Maintainer: ") + kTestMaintainer),
              std::string::npos)
        << control.text;

    // dpkg, into a root of its own, puts every file in and takes every file
    // and folder out again; only its own database is left.
    Scratch target;
    ASSERT_FALSE(target.path().empty());
    const fs::path database = fs::path(target.path()) / "var/lib/dpkg";
    fs::create_directories(database / "info");
    fs::create_directories(database / "updates");
    std::ofstream(database / "status").close();
    const std::string dpkg = "dpkg --root=" + Quoted(target.path()) + " --log=/dev/null ";
    const Output unpacked = RunCommand(dpkg + "--force-depends -i " + Quoted(deb));
    ASSERT_EQ(unpacked.status, 0) << unpacked.text;
    for (const std::string& file : packaged) {
        EXPECT_TRUE(fs::exists(fs::path(target.path()) / file)) << file << " not installed";
    }
    const Output removed = RunCommand(dpkg + "-r wyreno");
    ASSERT_EQ(removed.status, 0) << removed.text;
    std::string left;
    for (const auto& item : fs::recursive_directory_iterator(target.path())) {
        const fs::path relative = fs::relative(item.path(), target.path());
        if (relative != "var" && relative != "var/lib" &&
            relative.string().rfind("var/lib/dpkg", 0) != 0) {
            left += relative.string() + "\n";
        }
    }
    EXPECT_EQ(left, "") << "left behind after removal";

    if (RunCommand("command -v lintian").status != 0) {
        GTEST_SKIP() << "lintian is not installed (scripts/deps installs it)";
    }
    // Errors and warnings fail; lintian's notes about running as root do not.
    const Output lint = RunCommand("lintian --tag-display-limit 0 " + Quoted(deb));
    std::istringstream lines(lint.text);
    std::string line;
    std::string complaints;
    while (std::getline(lines, line)) {
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) {
            complaints += line + "\n";
        }
    }
    EXPECT_EQ(complaints, "") << lint.text;
}

// Without a maintainer the package is not built, and the packager is told why.
TEST(Install, ThePackageNeedsItsMaintainer)
{
    Scratch packages;
    ASSERT_FALSE(packages.path().empty());
    Output packed;
    const std::string deb = BuildPackage(packages.path(), "", &packed);
    EXPECT_NE(packed.status, 0) << packed.text;
    EXPECT_EQ(deb, "");
    EXPECT_NE(packed.text.find("The DEB package needs its maintainer's name and address"),
              std::string::npos)
        << packed.text;
}

}  // namespace
