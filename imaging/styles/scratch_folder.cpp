#include "imaging/styles/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velmora::imaging {
namespace {

// Folders to remove, in fixed storage so that a signal handler can walk them without
// allocating. A slot is in use while `used` is set.
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
constexpr int kSlots = 16;
std::array<Slot, kSlots> slots;
std::mutex slots_mutex;  // claiming and freeing slots; the handler only reads

// Removes the files of a folder and the folder, with system calls only (safe in a
// signal handler). Scratch folders hold plain files, never folders.
void RemoveFolder(const char* path) {
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    alignas(8) char buffer[4096];
    for (long n; (n = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
          unlinkat(folder, name, 0);
        }
        at += entry->d_reclen;
      }
    }
    close(folder);
  }
  rmdir(path);
}

void RemoveAllFolders() {
  for (Slot& slot : slots) {
    if (slot.used.load()) RemoveFolder(slot.path);
  }
}

struct sigaction previous_int, previous_term;

void OnTerminatingSignal(int signal) {
  RemoveAllFolders();
  // Then end as the signal would have ended the process.
  sigaction(signal, signal == SIGINT ? &previous_int : &previous_term, nullptr);
  raise(signal);
}

void InstallCleanUp() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(RemoveAllFolders);
    for (const int signal : {SIGINT, SIGTERM}) {
      struct sigaction& previous = signal == SIGINT ? previous_int : previous_term;
      if (sigaction(signal, nullptr, &previous) != 0) continue;
      // A signal that was ignored (nohup) or that the program handles itself stays so.
      if (previous.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = OnTerminatingSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      sigaction(signal, &action, nullptr);
    }
  });
}

// Blocks SIGINT and SIGTERM on this thread for its lifetime; they arrive afterwards.
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld() {
    sigset_t terminating;
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGINT);
    sigaddset(&terminating, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminating, &previous_);
  }
  ~TerminatingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Makes a folder and claims a slot for it; the slot index, or -1.
int MakeFolder(std::string& path) {
  InstallCleanUp();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
  pattern += "/velmora-XXXXXX";
  if (pattern.size() >= PATH_MAX) return -1;
  std::lock_guard lock(slots_mutex);
  // A signal between making the folder and claiming its slot would leave the folder
  // behind: hold the terminating signals until the slot knows it.
  const TerminatingSignalsHeld held;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used.load()) continue;
    if (!mkdtemp(pattern.data())) return -1;
    std::memcpy(slots[i].path, pattern.c_str(), pattern.size() + 1);
    slots[i].used = true;
    path = pattern;
    return i;
  }
  return -1;
}

void ReleaseFolder(int slot) {
  if (slot < 0) return;
  std::lock_guard lock(slots_mutex);
  RemoveFolder(slots[slot].path);
  slots[slot].used = false;
}

}  // namespace

const std::string& ProcessScratchFolder() {
  static std::string folder;
  static std::once_flag once;
  std::call_once(once, [] { MakeFolder(folder); });
  return folder;
}

ScopedScratchFolder::ScopedScratchFolder() { slot_ = MakeFolder(path_); }

ScopedScratchFolder::~ScopedScratchFolder() { ReleaseFolder(slot_); }

}  // namespace velmora::imaging
