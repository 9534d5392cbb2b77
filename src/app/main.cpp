// The program entry: the command line, start-up, the main menu or the
// quiz-only run, and the save at the end.
//
// Exit status: 0 after the dataset was saved; 1 after a start-up failure or a
// run that ended without saving (the learner chose to leave so, or the save
// failed in a quiz-only run, at a quit signal or with the display gone); 2
// after the usage message; 3 when a key script ran out (the headless backend
// ends the run itself, without saving). --export: 0 when the file was
// written, 1 when not, 2 after its usage message.
#include <cerrno>
#include <cstring>

#include "app/command_line.h"
#include "app/main_menu.h"
#include "app/startup.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/window_module.h"
#include "quiz/quiz_run.h"
#include "util/export.h"

namespace {

constexpr int kExitSaved = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The window's module, where this build has one.
#ifdef TAVILU_WITH_SDL
constexpr BackendFactory kWindow = OpenSdlWindow;
#else
constexpr BackendFactory kWindow = nullptr;
#endif

// The quiz-only run: the quizzes, then one save, whatever ended them.
bool RunQuizzesAndSave(const CommandLine& command) {
  try {
    for (int i = 0; i < command.quiz_count; ++i) RunQuiz(command.quiz_mode, RandomBelow(6));
  } catch (const QuitRequest&) {
    // The window was closed or a signal came: save as after the last quiz.
  }
  return SaveDatasetFile();
}

// What asked for the save at the end of the main menu.
enum class SaveAsked {
  kByLearner,  // item 9, or the window's close request: the learner is there
  kByEnd,      // a quit signal or a lost display: one try, then the end
};

SaveAsked ByQuitRequest() {
  if (QuitRequestCause() == QuitCause::kSignal || CurrentBackend().DisplayLost()) {
    return SaveAsked::kByEnd;
  }
  return SaveAsked::kByLearner;
}

SaveAsked MenuUntilSaveAsked(const std::string& note) {
  try {
    RunMainMenu(note);
    return SaveAsked::kByLearner;
  } catch (const QuitRequest&) {
    return ByQuitRequest();
  }
}

// The interactive run: the main menu, then the save. A save that the learner
// asked for and that failed says why on the menu and the menu goes on, so that
// the learner can put it right (free some space) and choose 9 again; from the
// second failure on they are asked whether to leave without saving. true when
// the dataset was saved; false (errno set) when the run ends without.
bool RunMenuAndSave() {
  SaveAsked asked = MenuUntilSaveAsked("");
  for (int failures = 1;; ++failures) {
    if (SaveDatasetFile()) return true;
    const int save_error = errno;
    if (asked == SaveAsked::kByEnd) {
      errno = save_error;
      return false;
    }
    // A close request is answered by the message; a signal that came
    // meanwhile stays and ends the next wait.
    ForgetCloseRequest();
    if (failures == 1) {
      asked = MenuUntilSaveAsked(SaveFailedNote(save_error));
      continue;
    }
    try {
      if (AskLeaveWithoutSaving(save_error)) {
        errno = save_error;
        return false;
      }
      asked = MenuUntilSaveAsked("");
    } catch (const QuitRequest&) {
      // Closing the window at the question asks for the save once more.
      asked = ByQuitRequest();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(argc, argv);
  if (!command.valid) {
    ConsoleError("%s", command.export_asked ? kExportUsageMessage : kUsageMessage);
    return kExitUsage;
  }

  // Before the window library can start threads of its own.
  HoldQuitSignals();
  if (std::string failure = StartPlatform(SettingsFromEnvironment(), kWindow); !failure.empty()) {
    ConsoleError("%s\n", failure.c_str());
    return kExitFailed;
  }

  if (command.export_asked) {
    const int status =
        RunExport(command.export_file, DatasetFileName(command.name), command.export_format);
    StopPlatform();
    return status;
  }

  const StartUpResult started = StartUp(DatasetFileName(command.name));
  if (!started.ok) {
    // The system's text only where a system call failed.
    if (!started.message.empty() && started.system_error != 0) {
      ConsoleError("%s: %s\n", started.message.c_str(), std::strerror(started.system_error));
    } else if (!started.message.empty()) {
      ConsoleError("%s\n", started.message.c_str());
    }
    StopPlatform();
    return kExitFailed;
  }

  // The save comes first; only then is everything released.
  const bool saved = command.quiz_only ? RunQuizzesAndSave(command) : RunMenuAndSave();
  const int save_error = errno;
  EndRun();
  // A lost display ends the run as SIGHUP does, and says so.
  if (CurrentBackend().DisplayLost()) {
    if (saved) {
      ConsoleError("The display went away: %s is saved.\n", DatasetName.c_str());
    } else {
      ConsoleError("The display went away.\n");
    }
  }
  StopPlatform();
  if (!saved) {
    ConsoleError("Dataset %s was not saved: %s\n", DatasetName.c_str(), std::strerror(save_error));
    return kExitFailed;
  }
  return kExitSaved;
}
