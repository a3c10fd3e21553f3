// Starts the program's host against the staged installation folder of the build, so
// that the raster services and the built-in pictures are the shipped ones.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include "app/startup.h"

namespace velmora::testing {

inline bool StartStagedHost() {
  static QTemporaryDir folder;
  if (!folder.isValid()) return false;
  const QString registry = folder.filePath(QStringLiteral("key.reg"));
  QFile file(registry);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write("InstallPath=" VELMORA_STAGE_DIR "\nMajor=1\nMinor=0\n");
  file.close();
  qputenv("VELMORA_REGISTRY", QFile::encodeName(registry));
  app::StartUp();
  return true;
}

}  // namespace velmora::testing
