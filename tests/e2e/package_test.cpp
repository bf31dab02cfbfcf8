// The Debian package as cpack builds it from this build: lintian's verdict,
// and, unpacked into a temporary root, the copyright file, the changelog,
// the manual pages, the bash completion (driven in a real bash) and the
// launcher with its icon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/files.h"
#include "support/main_options.h"
#include "support/shell_command.h"

namespace {

using test_support::Case_Name;
using test_support::PrintTo;

namespace fs = std::filesystem;

using test_support::Command_Result;
using test_support::Run_Command;

// Single quotes keep spaces and dollar signs in a path from being read by the shell. The path
// itself must hold no single quote.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The package the fixture Package.Builds_With_Cpack made, unpacked into a
// fresh root/ and its control files into control/.
class Package : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, so both
    // paths stay empty until they have a real value.
    void SetUp() override {
        // Checked before anything else, so that a missing tool is reported by name and not as a
        // puzzling failure of a later command.
        for (const char* tool : {"dpkg-deb", "lintian", "desktop-file-validate", "groff"}) {
            ASSERT_EQ(Run_Command(std::string("command -v ") + tool).status, 0)
                << tool << " is not installed (tools/install-deps --tests installs it)";
        }
        for (const auto& entry : fs::directory_iterator(APPGEN_PACKAGE_DIR)) {
            const std::string name = entry.path().filename().string();
            // The underscore after the version keeps out packages whose version merely begins with
            // the same characters. If several files match, the last one the iterator yields is
            // used, and that order is not specified.
            if (name.starts_with("appgen_" APPGEN_VERSION "_") && name.ends_with(".deb")) deb = entry.path();
        }
        ASSERT_FALSE(deb.empty()) << "no package in " APPGEN_PACKAGE_DIR
                                     " (ctest -R Package.Builds_With_Cpack)";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. dir is
        // set only once that has worked, so TearDown has no unfinished template to remove.
        std::string pattern = (fs::temp_directory_path() / "appgen-package-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // -x unpacks the installed files and -e the control files. Joined with &&, one status
        // covers both steps.
        const Command_Result unpacked =
            Run_Command("dpkg-deb -x " + Quoted(deb) + " " + Quoted(dir / "root") + " && dpkg-deb -e " +
                        Quoted(deb) + " " + Quoted(dir / "control"));
        ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure without throwing, so a failed cleanup
        // does not fail a test.
        std::error_code error;
        if (!dir.empty()) fs::remove_all(dir, error);
    }

    fs::path Doc(const std::string& name) const { return dir / "root/usr/share/doc/appgen" / name; }

    // What bash completes at the end of `line` typed in `work`, one offer a
    // line, sorted: bash-completion's functions, the package's file, and
    // the words typed so far.
    Command_Result Completed(const fs::path& work, const std::string& line) const {
        // The script lies beside `work`, not in it, because the completion of file names lists
        // `work` and would offer the script as well. `work` must already exist, or the path
        // through ".." cannot be resolved.
        const fs::path script = work / ".." / (work.filename().string() + ".sh");
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before bash reads it. The line goes between single quotes and must not contain one.
        // read drops a trailing blank, so an empty word is added for it: "appgen --adapter "
        // becomes three words, with the empty one current and --adapter before it, while "appgen
        // --palette c" has "c" as the current word.
        std::ofstream(script)
            << "source /usr/share/bash-completion/bash_completion\n"
               "source "
            << Quoted(dir / "root/usr/share/bash-completion/completions/appgen")
            << "\n"
               "complete -p appgen >/dev/null || exit 3\n"
               "COMP_LINE='"
            << line
            << "'\n"
               "COMP_POINT=${#COMP_LINE}\n"
               "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
               "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
               "_appgen appgen \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
               "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
        return Run_Command("cd " + Quoted(work) + " && bash " + Quoted(script));
    }

    fs::path dir, deb;
};

// No error, no warning; each informational or pedantic tag that stays is
// one docs/packaging.md says why of.
TEST_F(Package, Lintian_Reports_No_Error_And_No_Warning_And_Only_Tags_The_Docs_Explain) {
    // -I and --pedantic make lintian print the lesser tags too; they do not fail the command, and
    // the loop below looks them up in the docs.
    const Command_Result lint = Run_Command("lintian --fail-on error,warning --pedantic -I " + Quoted(deb));
    EXPECT_EQ(lint.status, 0) << lint.out;
    const std::string docs = test_support::Read_File(APPGEN_SOURCE_DIR "/docs/packaging.md");
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
        if (!line.starts_with("I: appgen: ") && !line.starts_with("P: appgen: ")) continue;
        // "I: appgen: " and "P: appgen: " are both 11 characters long, so the tag starts at offset
        // 11 and runs to the next space, or to the end of the line if there is none. The search in
        // the docs asks for the opening backquote but not a closing one, so the docs may quote
        // more than the bare tag.
        const std::string tag = line.substr(11, line.find(' ', 11) - 11);
        EXPECT_NE(docs.find("`" + tag), std::string::npos) << tag << " is not in docs/packaging.md: " << line;
    }
}

TEST_F(Package, Has_No_Maintainer_Scripts_And_Its_Library_Dependencies) {
    for (const char* script : {"preinst", "postinst", "prerm", "postrm", "triggers"})
        EXPECT_FALSE(fs::exists(dir / "control" / script)) << "the package has a " << script;
    const std::string control = test_support::Read_File(dir / "control/control");
    // The leading line break ties the match to the start of a field, so that "Pre-Depends: " does
    // not count.
    EXPECT_NE(control.find("\nDepends: "), std::string::npos) << control;
    EXPECT_NE(control.find("libc6"), std::string::npos) << control;
#ifdef APPGEN_PNG_BUILT
    // The program loads libpng when it first writes a picture; the package still brings it.
    EXPECT_NE(control.find("libpng"), std::string::npos) << control;
    // readelf -d lists the libraries that the loader must find when the program starts. libpng has
    // to be missing there while the package still depends on it.
    const Command_Result needed = Run_Command("readelf -d " + Quoted(dir / "root/usr/bin/appgen"));
    ASSERT_EQ(needed.status, 0) << needed.out;
    EXPECT_EQ(needed.out.find("libpng"), std::string::npos) << needed.out;
#endif
}

TEST_F(Package, Copyright_Is_Machine_Readable_With_The_Licence_Of_The_Code) {
    const std::string copyright = test_support::Read_File(Doc("copyright"));
    EXPECT_TRUE(
        copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright;
    EXPECT_NE(copyright.find("\n\nFiles: *\nCopyright: 2026 The appgen developers\nLicense: Expat\n"),
              std::string::npos)
        << copyright;
    // The data of the program rebuilt are said to be outside the code's licence.
    EXPECT_NE(copyright.find("Files: src/data/images/* src/data/fonts/styled.txt\n"), std::string::npos);
    // The Expat paragraph carries LICENSE's terms, one space in, an empty line as " .".
    const std::string licence = test_support::Read_File(APPGEN_SOURCE_DIR "/LICENSE");
    // Starts at the terms and so leaves out what LICENSE has above them. If the sentence is not
    // found, substr throws and the test fails.
    std::string terms = licence.substr(licence.find("Permission is hereby granted"));
    std::string indented = " ";
    // Stopping one character early leaves out the final line break and keeps terms[i + 1] in
    // range. For example "a", an empty line and "b" become " a", " ." and " b".
    for (std::size_t i = 0; i + 1 < terms.size(); ++i) {
        indented += terms[i];
        if (terms[i] == '\n') indented += terms[i + 1] == '\n' ? " ." : " ";
    }
    EXPECT_NE(copyright.find("\nLicense: Expat\n" + indented + "\n"), std::string::npos) << copyright;
}

TEST_F(Package, Changelog_Parses_And_Names_The_Version_And_Maintainer) {
    ASSERT_TRUE(fs::exists(Doc("changelog.gz")));
    EXPECT_FALSE(fs::exists(Doc("changelog.Debian.gz"))) << "a native package has changelog.gz only";
    // dpkg-parsechangelog is given a plain file, so the changelog is first unpacked into the
    // temporary directory, which TearDown removes.
    const Command_Result parsed =
        Run_Command("zcat " + Quoted(Doc("changelog.gz")) + " > " + Quoted(dir / "changelog") +
                    " && dpkg-parsechangelog -l " + Quoted(dir / "changelog"));
    ASSERT_EQ(parsed.status, 0) << parsed.out;
    EXPECT_NE(parsed.out.find("\nVersion: " APPGEN_VERSION "\n"), std::string::npos) << parsed.out;
    const std::string control = test_support::Read_File(dir / "control/control");
    const std::size_t at = control.find("Maintainer: ");
    ASSERT_NE(at, std::string::npos) << control;
    // The slice keeps the field name and ends before the line break. The parsed changelog prints
    // its maintainer under the same field name, so name and address are compared in one search.
    const std::string maintainer = control.substr(at, control.find('\n', at) - at);
    EXPECT_NE(parsed.out.find(maintainer), std::string::npos) << maintainer << " not in\n" << parsed.out;
}

TEST_F(Package, Documentation_Has_The_Door_Notes_And_The_Units) {
    for (const char* name :
         {"README.md", "bbs.md", "dist/appgen.socket", "dist/appgen@.service", "dist/inetd.conf"})
        EXPECT_TRUE(fs::is_regular_file(Doc(name))) << "no " << name << " in the documentation";
}

TEST_F(Package, Manual_Pages_Read_Without_Warnings) {
    for (const char* page : {"appgen", "appgen_art_convert", "appgen_psf_fonts"}) {
        SCOPED_TRACE(page);
        const fs::path file = dir / "root/usr/share/man/man1" / (std::string(page) + ".1.gz");
        ASSERT_TRUE(fs::exists(file));
        // -ww turns on all of groff's warnings. The options after -P go to the terminal driver and
        // turn off bold and underlining, so that a heading such as "EXIT STATUS" comes out as
        // plain text that find can match.
        const std::string groff = "zcat " + Quoted(file) + " | groff -man -Tutf8 -ww -P-cbou";
        // The page itself is thrown away here, so what is left to capture is what groff writes to
        // its error output.
        const Command_Result warnings = Run_Command(groff + " >/dev/null");
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.out, "") << "groff warns";
        const Command_Result shown = Run_Command(groff);
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "SEE ALSO"})
            EXPECT_NE(shown.out.find(section), std::string::npos) << "no " << section;
    }
}

TEST_F(Package, Launcher_Is_Valid_And_Its_Icon_Is_A_96_Pixel_Png) {
#ifndef APPGEN_LAUNCHER_BUILT
    // GTEST_SKIP returns from the test, so the checks below are compiled in such a build but not
    // run.
    GTEST_SKIP() << "this build has no window (SDL2) or no PNG pictures (libpng): no launcher";
#endif
    const fs::path desktop = dir / "root/usr/share/applications/appgen.desktop";
    ASSERT_TRUE(fs::exists(desktop));
    const Command_Result valid = Run_Command("desktop-file-validate " + Quoted(desktop));
    EXPECT_EQ(valid.status, 0) << valid.out;
    EXPECT_EQ(valid.out, "");
    const std::string entry = test_support::Read_File(desktop);
    EXPECT_NE(entry.find("\nExec=appgen --window\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=appgen\n"), std::string::npos) << entry;
    const std::string png =
        test_support::Read_File(dir / "root/usr/share/icons/hicolor/96x96/apps/appgen.png");
    // The size fields end at byte 24, so this must hold before the substr calls below.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Width and height are four bytes each with the highest first, and 0x60 is 96. The length is
    // passed to the string because the text would otherwise end at its first zero byte.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x60\0\0\0\x60", 8)) << "not 96 x 96";
}

// The completion as bash uses it: bash-completion's functions, the
// package's file, and the words of a command line typed so far.
struct Completion_Case {
    // Also part of the case's directory name, which keeps it apart from the directory of the
    // options test.
    std::string name;
    std::string line;      // typed so far, completed at its end
    std::string expected;  // the offers, one a line, sorted
};

// Package already derives from testing::Test, so the parameter comes from the bare interface.
// TestWithParam would bring in a second Test base.
class Completion : public Package, public testing::WithParamInterface<Completion_Case> {};

TEST_P(Completion, Offers_The_Options_Values_And_Names) {
    const Completion_Case& c = GetParam();
    const fs::path work = dir / ("completion-" + c.name);
    // One directory and one plain file are enough to tell the cases apart that offer both from the
    // one that offers directories alone.
    fs::create_directories(work / "snaps");
    std::ofstream(work / "keys.txt") << "Alt-X\n";
    const Command_Result offered = Completed(work, c.line);
    EXPECT_EQ(offered.status, 0) << offered.out;
    EXPECT_EQ(offered.out, c.expected);
}

// With --headless already on the line, "--h" offers just --heap and --help. Where nothing is
// offered the expected text is still one line break, because printf prints its format once even
// without arguments.
const Completion_Case Completion_Cases[] = {
    {"Adapter_Values", "appgen --adapter ", "cga\nega\nmda\nvga\n"},
    {"Palette_Value_By_Its_Start", "appgen --palette c", "cells\n"},
    {"Charset_Values", "appgen --charset ", "cp437\nutf-8\n"},
    {"Option_By_Its_Start", "appgen --he", "--headless\n--heap\n--help\n"},
    {"Option_Given_Once_Not_Offered_Again", "appgen --headless --h", "--heap\n--help\n"},
    {"Key_File_Any_File", "appgen --headless --keys-file ", "keys.txt\nsnaps\n"},
    {"Snap_Dir_Directories_Only", "appgen --headless --snap-dir ", "snaps\n"},
    {"View_Takes_Files_And_Directories", "appgen --view keys.txt ", "keys.txt\nsnaps\n"},
    {"Heap_Takes_A_Number_Of_Its_Own", "appgen --heap ", "\n"},
};

TEST_F(Package, Completion_Offers_Every_Option_The_Parser_Has) {
    fs::create_directories(dir / "completion-options");
    const Command_Result offered = Completed(dir / "completion-options", "appgen --");
    ASSERT_EQ(offered.status, 0) << offered.out;
    std::set<std::string> options;
    std::istringstream lines(offered.out);
    for (std::string line; std::getline(lines, line);)
        options.insert(line);
    // Comparing whole sets fails in both directions: for an option the completion lacks and for
    // one it offers that the parser does not know.
    EXPECT_EQ(options, test_support::Main_Options());
}

INSTANTIATE_TEST_SUITE_P(Package, Completion, testing::ValuesIn(Completion_Cases), Case_Name());

}  // namespace
