#include "plugins/common/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace velmora::plugin {
namespace {

// Temporary files to remove if the process is ended by a signal, in fixed storage so
// that the handler can walk them without allocating.
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
constexpr int kSlots = 64;
std::array<Slot, kSlots> slots;
std::mutex slots_mutex;

struct sigaction previous_int, previous_term;

void OnTerminatingSignal(int signal) {
  for (Slot& slot : slots) {
    if (slot.used.load()) unlink(slot.path);
  }
  // Hand on to whoever handled the signal before (the scratch folders), else end as the
  // signal would have ended the process.
  const struct sigaction& previous = signal == SIGINT ? previous_int : previous_term;
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
      previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  sigaction(signal, &previous, nullptr);
  raise(signal);
}

void InstallCleanUp() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : {SIGINT, SIGTERM}) {
      struct sigaction& previous = signal == SIGINT ? previous_int : previous_term;
      if (sigaction(signal, nullptr, &previous) != 0) continue;
      // An ignored signal (nohup) ends nothing, so there is nothing to clean.
      if (previous.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = OnTerminatingSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      sigaction(signal, &action, nullptr);
    }
  });
}

int ClaimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  InstallCleanUp();
  std::lock_guard lock(slots_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used.load()) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].used = true;
    return i;
  }
  return -1;  // more writes at once than slots: these go without the clean-up
}

void ReleaseSlot(int slot) {
  if (slot < 0) return;
  std::lock_guard lock(slots_mutex);
  slots[slot].used = false;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

std::optional<std::string> FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat facts {};
    if (lstat(current.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return current;
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    const std::string next(target.data(), static_cast<size_t>(length));
    current = next.front() == '/' ? next : FolderOf(current) + next;
  }
  return std::nullopt;
}

bool IsSpecialDestination(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode);
}

AtomicFile::AtomicFile(std::string destination) {
  const auto target = FollowLinks(destination);
  if (!target) return;
  destination_ = *target;
  struct stat existing {};
  const bool exists = stat(destination_.c_str(), &existing) == 0;
  // Renaming over a device or FIFO would replace it with a plain file.
  if (exists && !S_ISREG(existing.st_mode)) return;
  replaces_ = exists;
  std::string pattern = FolderOf(destination_) + ".velmora-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  temporary_ = name.data();
  cleanupSlot_ = ClaimSlot(temporary_);
  if (exists) {
    // The replacement is the same file to its owner: same permissions, same owner and
    // group where we may set them (only root may give a file away; a member may still
    // keep the group).
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      [[maybe_unused]] const int kept = fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    fchmod(fd, existing.st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the permissions a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    ReleaseSlot(cleanupSlot_);
    cleanupSlot_ = -1;
  }
}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
  ReleaseSlot(cleanupSlot_);
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (file_ == nullptr || failed_) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) return false;
  // A file that replaces another reaches the disk before the rename, so that a crash
  // never leaves the old one gone and the new one empty. A new file has nothing to
  // protect and skips the wait, as plain writes do.
  struct stat existing {};
  const bool replacing = replaces_ || stat(destination_.c_str(), &existing) == 0;
  bool ok = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0 &&
            (!replacing || fsync(fileno(file_)) == 0);
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) return false;
  if (rename(temporary_.c_str(), destination_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace velmora::plugin
