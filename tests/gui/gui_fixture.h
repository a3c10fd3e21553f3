// What the desktop program's tests share: start-up against the staged installation
// folder, the job put back to the state a new window finds, running the staged
// velmora-cli, and comparing files.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <string>

#include "app/job_settings.h"
#include "app/message_box.h"
#include "app/startup.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::testing {

inline const QString kFixtures = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures";

// Starts the program's core once per process against the staged folder; the registry
// file lives in a folder removed when the process ends.
inline void StartStagedProgram() {
  static QTemporaryDir folder;
  static bool started = false;
  if (started) return;
  started = true;
  const QString registry = folder.filePath("key.reg");
  QFile file(registry);
  file.open(QIODevice::WriteOnly);
  file.write("InstallPath=" VELMORA_STAGE_DIR "\nMajor=1\nMinor=0\n");
  file.close();
  setenv("VELMORA_REGISTRY", registry.toLocal8Bit().constData(), 1);
  app::StartUp();
}

// Puts every job record back to the values the program starts with.
inline void ResetJob() {
  app::ResetJobSettings();
  app::SetStartupJobDefaults();
  imaging::ResetStyleSettings();
  *imaging::watermark::GetWatermarkSettings() = imaging::watermark::WatermarkSettings{};
}

// Collects the messages the program shows instead of opening boxes.
struct ShownMessages {
  std::vector<std::string> texts;
  ShownMessages() {
    SetMessageBoxHook([this](const std::string&, const std::string& text, MessageIcon) {
      texts.push_back(text);
    });
  }
  ~ShownMessages() { SetMessageBoxHook(nullptr); }
};

struct CliRun {
  int status = -1;
  std::string output;
};

// Runs the staged velmora-cli with the arguments (already quoted for the shell).
inline CliRun RunCli(const std::string& arguments) {
  const std::string command = "'" VELMORA_STAGE_DIR "/velmora-cli' " + arguments + " 2>&1";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string Quoted(const QString& path) { return "'" + path.toStdString() + "'"; }

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velmora::testing
