// The applications named on the command line, read from disk: files, and
// directories (every application in one, newest first), each opened read
// only and checked against the form its name gives.
#pragma once

#include <string>
#include <vector>

#include "forms/form_viewer.h"

namespace desk {

struct Listed_Application {
    std::string path;  // as named, or the directory's name joined to the file's
    forms::Application application;
};

struct Application_List {
    std::vector<Listed_Application> applications;
    // One line each, without "appgen: ": the file and what is wrong with it.
    std::vector<std::string> refused;
    // Directories without an application in them: not a fault.
    std::vector<std::string> empty_directories;
};

// Every name in turn: a file is one application, a directory is every file
// in it whose name ends in a form's suffix, newest first by modification
// time (the same time: by name). Nothing is written, not even to the list.
Application_List Read_Applications(const std::vector<std::string>& names);

// The one file's bytes: "" and `bytes` filled, or why it cannot be read.
// Opened read-only and never as a terminal; only a regular file, at most
// Largest_Read bytes.
std::string Read_File_Bytes(const std::string& path, std::string& bytes);
constexpr std::size_t Largest_Read = 64 * 1024;

// A host file name (UTF-8 as a rule) in code page 437 for the PC's screen;
// what the code page lacks shows as "?".
std::string Screen_Name(const std::string& host_name);

}  // namespace desk
