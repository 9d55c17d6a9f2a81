// The program a command is given, read from the file or standard input it names and reported in
// tur's words: every command that takes a program loads it here, so they all say the same things.
#pragma once

#include <string>
#include <string_view>

#include "tools/tur/context.h"
#include "tools/tur/grading.h"
#include "tools/tur/input.h"
#include "tools/tur/messages.h"
#include "tools/tur/source.h"

namespace orv::tur {

// Reads the program that `name` names ("-": standard input) into `loaded`, from a file that
// `rule` allows.
LoadProblem LoadProgram(const std::string& name, Context& context, LoadedProgram& loaded,
                        InputRule rule = InputRule::kAnyFile);

// Prints the note and the warnings that came with a program that loaded.
void ReportLoaded(const std::string& name, const LoadedProgram& loaded, Reporter& report);

// Prints what kept a program from loading, for a source every error and then one line that ends
// in `consequence` ("nothing written"), and returns the exit status: 1 for a source with errors,
// 2 for a file that cannot be read.
int ReportProblem(const std::string& name, const LoadProblem& problem, Reporter& report,
                  std::string_view consequence);

}  // namespace orv::tur
