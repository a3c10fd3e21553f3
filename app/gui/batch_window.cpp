/*
 * Runs the batch setup window, where the user gathers input files and folders, then picks the
 * output folder, the naming rules, what happens to existing files and which file lists to write,
 * while seeing the names that the first pictures would get. The choices live in a BatchChoices
 * held by reference; RunBatchWindows passes the session-wide one, so the choices outlast the
 * window. TakeChoices copies the controls into that struct, and LoadJob and SaveJob fill it from a
 * job file or write it to one. Nearly every edit calls RefreshExample, which first runs
 * CheckCollisions and then plans only the first readable pictures. OnStart plans the whole list
 * against the real output folder, keeps the result as a PlannedBatch and accepts. RunBatchWindows
 * then hands that plan to a BatchProgressWindow, and only one batch may run at a time.
 */
#include "app/gui/batch_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/batch/inputs.h"
#include "app/batch/naming.h"
#include "app/gui/batch_progress_window.h"
#include "app/gui/dialog_look.h"
#include "app/job/job_file.h"
#include "app/job/job_from_settings.h"
#include "app/job/output_formats.h"
#include "app/job_settings.h"
#include "app/size_text.h"
#include "host/plugin_host.h"

namespace velmora::gui {
namespace {

// The example shows at most this many readable pictures.
constexpr int kExampleCount = 3;

// Index for index, these words match kPolicies and the "If a file exists" combo entries: index 1
// is "skip", kSkip and "Skip the picture".
const char* const kPolicyWords[] = {"rename", "skip", "overwrite"};
// Listed in the order of the letter-case combo entries, so a combo index selects the case
// directly.
const batch::NameCase kCases[] = {batch::NameCase::kKeep, batch::NameCase::kLower,
                                  batch::NameCase::kUpper};
// The command line's counter range.
constexpr int kCounterLimit = 1000000000;
// Listed in the order of the if-exists combo entries, so a combo index selects the policy
// directly.
const batch::ExistingPolicy kPolicies[] = {batch::ExistingPolicy::kRename,
                                           batch::ExistingPolicy::kSkip,
                                           batch::ExistingPolicy::kOverwrite};

// A file counts as a picture when a host module claims it. Other files stay in the list, but they
// are left out of the count, the size and the example.
bool Readable(const std::string& path) { return host::FindModuleForFile(path) != nullptr; }

// The output path as the user thinks of it: below the output folder.
QString BelowFolder(const std::string& output, const std::string& folder) {
  // Cuts the folder off only at a path boundary. With the folder "/out", the output "/out/a/b.jpg"
  // shows as "a/b.jpg", but "/outside/x.jpg" stays whole because the character after the prefix is
  // not '/'. An empty folder also leaves the output whole.
  if (!folder.empty() && output.size() > folder.size() &&
      output.compare(0, folder.size(), folder) == 0 && output[folder.size()] == '/') {
    return QString::fromStdString(output.substr(folder.size() + 1));
  }
  return QString::fromStdString(output);
}

std::string ListWords(const batch::ListKinds& kinds) {
  std::string words;
  // Joins the kinds that are on in the fixed order html, csv, json, separated by commas: html and
  // json together give "html,json", and no kind at all gives "none".
  for (const auto& [on, word] : {std::pair{kinds.html, "html"}, std::pair{kinds.csv, "csv"},
                                 std::pair{kinds.json, "json"}}) {
    if (!on) continue;
    if (!words.empty()) words += ",";
    words += word;
  }
  return words.empty() ? "none" : words;
}

}  // namespace

BatchChoices& SessionBatchChoices() {
  // A function-local static, so one set of choices lives for the whole process, and a reopened
  // window starts from the last choices.
  static BatchChoices choices;
  return choices;
}

std::string ChosenExtension() {
  const job::OutputFormat* format = job::WindowFormat(app::GetOutputFormatSettings()->formatIndex);
  // Falls back to "jpg" when the main window's format index names no output format.
  return format != nullptr ? format->name : "jpg";
}

// The output folder is written only when set, and the counter, case and space rules only when they
// differ from their defaults (start 1, step 1, letters kept, spaces unchanged). The name template
// and the list kinds are always written. Recursive and sheet are switches, added only when on. The
// picture list itself is not among the written keys.
void AddBatchChoices(const BatchChoices& choices, job::JobDocument& document) {
  const auto text = [&document](const char* key, const std::string& value) {
    document.batch.push_back({key, {job::JobValue::Kind::kText, value}});
  };
  if (!choices.outputFolder.isEmpty()) text("output", choices.outputFolder.toStdString());
  text("name", choices.nameTemplate.toStdString());
  if (choices.counterStart != 1) text("counter-start", std::to_string(choices.counterStart));
  if (choices.counterStep != 1) text("counter-step", std::to_string(choices.counterStep));
  if (choices.letterCase != batch::NameCase::kKeep) {
    text("case", choices.letterCase == batch::NameCase::kLower ? "lower" : "upper");
  }
  if (choices.replaceSpaces) text("spaces", choices.spaces.toStdString());
  // Writes the word of the one policy that equals the choice; if no entry matches, no if-exists
  // key is written.
  for (int i = 0; i < 3; ++i) {
    if (kPolicies[i] == choices.ifExists) text("if-exists", kPolicyWords[i]);
  }
  text("list", ListWords(choices.lists));
  if (choices.recursive) {
    document.batch.push_back({"recursive", {job::JobValue::Kind::kSwitch, "true"}});
  }
  if (choices.sheets) document.batch.push_back({"sheet", {job::JobValue::Kind::kSwitch, "true"}});
}

void TakeLoadedChoices(const LoadedJob& loaded, BatchChoices& choices) {
  choices.outputFolder = QString::fromStdString(loaded.outputFolder);
  choices.recursive = loaded.recursive;
  choices.sheets = loaded.sheets;
  choices.nameTemplate = QString::fromStdString(loaded.naming.nameTemplate);
  choices.counterStart = loaded.naming.counterStart;
  choices.counterStep = loaded.naming.counterStep;
  choices.letterCase = loaded.naming.letterCase;
  // The replacement text is only overwritten when the job has one, so an earlier text stays in the
  // choices while replacement is off.
  choices.replaceSpaces = loaded.naming.spaces.has_value();
  if (loaded.naming.spaces) choices.spaces = QString::fromStdString(*loaded.naming.spaces);
  choices.ifExists = loaded.ifExists;
  choices.lists = loaded.lists;
}

// Builds the per-picture setup from the main window's current source. With no current source, only
// the contact-sheet grid (when requested) is set.
batch::PictureSetup SetupFromMainWindow(bool sheets) {
  batch::PictureSetup setup;
  // Videos become contact sheets of the default grid and width.
  if (sheets) setup.sheet = app::SheetSettings{};
  const app::ImageSource* source = app::GetSourceList()->Current();
  if (source == nullptr) return setup;
  setup.smartCrop = source->cropSelector == app::kCropSmart;
  setup.turns = source->quarterTurns;
  const imaging::CropRect& crop = source->manualRect;
  // A manual crop is copied only when its rectangle differs from 0,0–1,1; that rectangle, or any
  // other selector, leaves setup.crop unset.
  if (source->cropSelector == app::kCropManual &&
      !(crop.left == 0 && crop.top == 0 && crop.right == 1 && crop.bottom == 1)) {
    setup.crop = crop;
  }
  // A hand-adjusted smart rectangle belongs to this picture; the batch's pictures get
  // their own.
  // A video's chosen frame belongs to that video; the batch's videos give the frame
  // a tenth of the way in.
  return setup;
}

// The controls must exist before FillList and RefreshExample read them, so BuildControls comes
// first.
BatchWindow::BatchWindow(QWidget* parent, BatchChoices& choices)
    : QDialog(parent), choices_(choices) {
  setObjectName("BatchWindow");
  setWindowTitle("Batch");
  setModal(true);
  setAcceptDrops(true);
  ApplyDialogLook(this);
  BuildControls();
  FillList();
  RefreshExample();
}

void BatchWindow::BuildControls() {
  // Buttons have auto-default off, so Enter in a line edit does not press one of them.
  const auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  const auto check = [this](const char* name, const char* text, bool on) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
  };

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Pictures (add them, or drop files and folders here):", this));
  auto* pictures = new QHBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName("pictures");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumSize(420, 160);
  pictures->addWidget(list_, 1);
  auto* pictureButtons = new QVBoxLayout;
  addFiles_ = button("addFiles", "Add Files...");
  addFolder_ = button("addFolder", "Add Folder...");
  remove_ = button("remove", "Remove");
  // The subfolder box is read by AddPaths at the time of adding; it changes nothing already in the
  // list.
  recursive_ = check("recursive", "With subfolders", choices_.recursive);
  sheets_ = check("sheets", "Contact sheets of videos", choices_.sheets);
  for (QWidget* w :
       std::initializer_list<QWidget*>{addFiles_, addFolder_, remove_, recursive_, sheets_})
    pictureButtons->addWidget(w);
  pictureButtons->addStretch(1);
  pictures->addLayout(pictureButtons);
  layout->addLayout(pictures);
  summary_ = new QLabel(this);
  summary_->setObjectName("summary");
  layout->addWidget(summary_);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Output folder:", this), 0, 0);
  output_ = new QLineEdit(choices_.outputFolder, this);
  output_->setObjectName("outputFolder");
  grid->addWidget(output_, 0, 1);
  browse_ = button("browseOutput", "Browse...");
  grid->addWidget(browse_, 0, 2);
  grid->addWidget(new QLabel("Name template:", this), 1, 0);
  template_ = new QLineEdit(choices_.nameTemplate, this);
  template_->setObjectName("nameTemplate");
  template_->setToolTip(QString::fromStdString(batch::NameTokensText()) + " #yyyy #MM #dd ...");
  grid->addWidget(template_, 1, 1, 1, 2);
  grid->addWidget(new QLabel("Counter {n}:", this), 2, 0);
  auto* rules = new QHBoxLayout;
  const auto spin = [this](const char* name, int64_t value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    // Both counters take the range that the command line allows, so a saved job stays within reach
    // of either.
    box->setRange(-kCounterLimit, kCounterLimit);
    box->setValue(static_cast<int>(value));
    return box;
  };
  counterStart_ = spin("counterStart", choices_.counterStart);
  counterStep_ = spin("counterStep", choices_.counterStep);
  rules->addWidget(new QLabel("starts at", this));
  rules->addWidget(counterStart_);
  rules->addWidget(new QLabel("step", this));
  rules->addWidget(counterStep_);
  rules->addSpacing(12);
  letterCase_ = new QComboBox(this);
  letterCase_->setObjectName("letterCase");
  letterCase_->addItems({"Letters as they are", "lower case", "UPPER CASE"});
  // The entry whose case equals the choice is selected; if none matches, the combo keeps its first
  // entry.
  for (int i = 0; i < 3; ++i) {
    if (kCases[i] == choices_.letterCase) letterCase_->setCurrentIndex(i);
  }
  rules->addWidget(letterCase_);
  rules->addSpacing(12);
  replaceSpaces_ = check("replaceSpaces", "Spaces become", choices_.replaceSpaces);
  spaces_ = new QLineEdit(choices_.spaces, this);
  spaces_->setObjectName("spaces");
  spaces_->setMaximumWidth(48);
  spaces_->setEnabled(choices_.replaceSpaces);
  rules->addWidget(replaceSpaces_);
  rules->addWidget(spaces_);
  rules->addStretch(1);
  grid->addLayout(rules, 2, 1, 1, 2);
  grid->addWidget(new QLabel("Example:", this), 3, 0, Qt::AlignTop);
  example_ = new QLabel(this);
  example_->setObjectName("example");
  example_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(example_, 3, 1, 1, 2);
  grid->addWidget(new QLabel("If a file exists:", this), 4, 0);
  ifExists_ = new QComboBox(this);
  ifExists_->setObjectName("ifExists");
  ifExists_->addItems({"Give the new one another name", "Skip the picture", "Overwrite it"});
  for (int i = 0; i < 3; ++i) {
    if (kPolicies[i] == choices_.ifExists) ifExists_->setCurrentIndex(i);
  }
  grid->addWidget(ifExists_, 4, 1, 1, 2);
  grid->addWidget(new QLabel("File lists:", this), 5, 0);
  auto* kinds = new QHBoxLayout;
  html_ = check("listHtml", "index.html", choices_.lists.html);
  csv_ = check("listCsv", "manifest.csv", choices_.lists.csv);
  json_ = check("listJson", "manifest.json", choices_.lists.json);
  kinds->addWidget(html_);
  kinds->addWidget(csv_);
  kinds->addWidget(json_);
  kinds->addStretch(1);
  grid->addLayout(kinds, 5, 1, 1, 2);
  layout->addLayout(grid);

  problem_ = new QLabel(this);
  problem_->setObjectName("problem");
  problem_->setWordWrap(true);
  problem_->setStyleSheet("color: #ffd0d0;");
  layout->addWidget(problem_);
  auto* collision = new QHBoxLayout;
  collision_ = new QLabel(this);
  collision_->setObjectName("collision");
  collision_->setWordWrap(true);
  collision_->setStyleSheet("color: #ffd0d0;");
  // The collision line and its fix button stay hidden until CheckCollisions finds a collision.
  collision_->hide();
  addExtension_ = button("addExtension", "Add {ext} to the Name");
  addExtension_->setToolTip("Names keep the original's extension: clip-mp4.jpg, clip-mpg.jpg");
  addExtension_->hide();
  collision->addWidget(collision_, 1);
  collision->addWidget(addExtension_, 0, Qt::AlignTop);
  layout->addLayout(collision);

  auto* actions = new QHBoxLayout;
  loadJob_ = button("loadJob", "Load Job...");
  saveJob_ = button("saveJob", "Save Job...");
  start_ = button("start", "Start");
  close_ = button("close", "Close");
  actions->addWidget(loadJob_);
  actions->addWidget(saveJob_);
  actions->addStretch(1);
  actions->addWidget(start_);
  actions->addWidget(close_);
  layout->addLayout(actions);

  connect(addFiles_, &QPushButton::clicked, this, [this] { OnAddFiles(); });
  connect(addFolder_, &QPushButton::clicked, this, [this] { OnAddFolder(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
  // Only stored: the subfolder setting does not affect the current list or the example, so no
  // refresh is needed.
  connect(recursive_, &QCheckBox::toggled, this, [this](bool on) { choices_.recursive = on; });
  // Sheets change the picture setup and therefore the predicted sizes, so the example is redone.
  connect(sheets_, &QCheckBox::toggled, this, [this](bool on) {
    choices_.sheets = on;
    RefreshExample();
  });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
  connect(output_, &QLineEdit::textChanged, this, [this] { RefreshExample(); });
  connect(template_, &QLineEdit::textChanged, this, [this] { RefreshExample(); });
  connect(ifExists_, &QComboBox::currentIndexChanged, this, [this] { RefreshExample(); });
  connect(counterStart_, &QSpinBox::valueChanged, this, [this] { RefreshExample(); });
  connect(counterStep_, &QSpinBox::valueChanged, this, [this] { RefreshExample(); });
  connect(letterCase_, &QComboBox::currentIndexChanged, this, [this] { RefreshExample(); });
  connect(replaceSpaces_, &QCheckBox::toggled, this, [this](bool on) {
    spaces_->setEnabled(on);
    RefreshExample();
  });
  connect(spaces_, &QLineEdit::textChanged, this, [this] { RefreshExample(); });
  connect(loadJob_, &QPushButton::clicked, this, [this] { OnLoadJob(); });
  connect(saveJob_, &QPushButton::clicked, this, [this] { OnSaveJob(); });
  connect(start_, &QPushButton::clicked, this, [this] { OnStart(); });
  connect(addExtension_, &QPushButton::clicked, this, [this] { AddExtensionToTemplate(); });
  // Close rejects the window, so RunBatchWindows starts nothing.
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
}

// Row i of the list shows choices_.pictures[i]; OnRemove relies on that match. Remove is enabled
// only while there is something to remove.
void BatchWindow::FillList() {
  list_->clear();
  for (const batch::InputItem& item : choices_.pictures) {
    list_->addItem(QString::fromStdString(item.path));
  }
  remove_->setEnabled(!choices_.pictures.empty());
  RefreshSummary();
}

void BatchWindow::RefreshSummary() {
  // Counts readable pictures and sums their file sizes. For example, three pictures and one other
  // file give "3 pictures, <size>; 1 other file will be skipped". A negative size adds nothing.
  int64_t count = 0, bytes = 0;
  for (const batch::InputItem& item : choices_.pictures) {
    if (!Readable(item.path)) continue;
    ++count;
    bytes += std::max<qint64>(0, QFileInfo(QString::fromStdString(item.path)).size());
  }
  const int64_t others = static_cast<int64_t>(choices_.pictures.size()) - count;
  QString text = count == 0 ? QString("No pictures")
                            : QString("%1 picture%2, %3")
                                  .arg(count)
                                  .arg(count == 1 ? "" : "s")
                                  .arg(QString::fromStdString(app::FormatSizeText(bytes)));
  if (others > 0) {
    text += QString("; %1 other file%2 will be skipped").arg(others).arg(others == 1 ? "" : "s");
  }
  summary_->setText(text);
}

QString BatchWindow::Summary() const { return summary_->text(); }

QString BatchWindow::Collision() const {
  // Returns empty while the collision line is hidden, even if it still holds text.
  return collision_->isHidden() ? QString() : collision_->text();
}

bool BatchWindow::OffersExtensionFix() const { return !addExtension_->isHidden(); }

void BatchWindow::CheckCollisions() {
  collision_->hide();
  addExtension_->hide();
  collision_->clear();
  std::string error;
  batch::NamingRules naming;
  // With {w} or {h} every picture would be measured; Start tells then.
  if (choices_.pictures.size() < 2 || !NamingFromControls(naming, error) ||
      naming.nameTemplate.find("{w}") != std::string::npos ||
      naming.nameTemplate.find("{h}") != std::string::npos) {
    return;
  }
  batch::PlanOptions options;
  options.outputFolder = "out";
  options.naming = naming;
  options.extension = ChosenExtension();
  options.ifExists = batch::ExistingPolicy::kOverwrite;
  std::vector<batch::BatchItem> plan;
  const auto noSize = [](const std::string&, int32_t*, int32_t*) { return false; };
  // A successful plan, or a failure that is not a name collision, leaves the line hidden;
  // RefreshExample and OnStart report those other errors.
  if (batch::PlanBatch(choices_.pictures, options, Readable, noSize, plan, error)) return;
  if (error.find("name collision") == std::string::npos) return;
  // The fix is offered only while the template lacks {ext}.
  const bool fixable = naming.nameTemplate.find("{ext}") == std::string::npos;
  QString text = QString::fromStdString(error);
  // The error contains "name collision", so it is not empty and text[0] exists.
  text[0] = text[0].toUpper();
  text.replace(QString::fromStdString(" out/"), " ");
  if (fixable) {
    text += "\nPictures that differ only in their extension (clip.mp4, clip.mpg) get one "
            "name; adding {ext} to the name template keeps them apart.";
  }
  collision_->setText(text);
  collision_->show();
  addExtension_->setVisible(fixable);
}

// Inserts "-{ext}" right after the last "{name}", whose length is 6. For example, "{name}_{n}"
// becomes "{name}-{ext}_{n}", and a template without {name} such as "photo" becomes "photo-{ext}".
// A template that already has {ext} is left alone.
void BatchWindow::AddExtensionToTemplate() {
  QString text = template_->text();
  if (text.contains("{ext}")) return;
  const int name = text.lastIndexOf("{name}");
  if (name >= 0) {
    text.insert(name + 6, "-{ext}");
  } else {
    text += "-{ext}";
  }
  template_->setText(text);  // the example and the check follow
}

void BatchWindow::TakeChoices() {
  // The folder is trimmed here, so surrounding spaces never reach the plan or a job file.
  choices_.outputFolder = output_->text().trimmed();
  choices_.nameTemplate = template_->text();
  const int policy = ifExists_->currentIndex();
  // An index outside 0..2, such as -1 for an empty combo, falls back to the first entry.
  choices_.ifExists = kPolicies[policy >= 0 && policy < 3 ? policy : 0];
  choices_.lists = {html_->isChecked(), csv_->isChecked(), json_->isChecked()};
  choices_.recursive = recursive_->isChecked();
  choices_.sheets = sheets_->isChecked();
  choices_.counterStart = counterStart_->value();
  choices_.counterStep = counterStep_->value();
  const int letters = letterCase_->currentIndex();
  choices_.letterCase = kCases[letters >= 0 && letters < 3 ? letters : 0];
  choices_.replaceSpaces = replaceSpaces_->isChecked();
  choices_.spaces = spaces_->text();
}

// Builds naming rules from the controls without touching choices_. Every caller that plans or
// saves goes through it, so an unusable template or replacement stops them with a message.
bool BatchWindow::NamingFromControls(batch::NamingRules& rules, std::string& error) const {
  rules.nameTemplate = template_->text().toStdString();
  if (!batch::CheckNameTemplate(rules.nameTemplate, error)) {
    error = "The template cannot be used: " + error;
    return false;
  }
  rules.counterStart = counterStart_->value();
  rules.counterStep = counterStep_->value();
  const int letters = letterCase_->currentIndex();
  rules.letterCase = kCases[letters >= 0 && letters < 3 ? letters : 0];
  // Cleared first, so an unchecked box always leaves no replacement, even in reused rules.
  rules.spaces.reset();
  if (replaceSpaces_->isChecked()) {
    const std::string text = spaces_->text().toStdString();
    // A name must stay one name inside the output folder.
    if (text.find('/') != std::string::npos) {
      error = "Spaces cannot become a /.";
      return false;
    }
    rules.spaces = text;
  }
  return true;
}

void BatchWindow::ShowProblem(const QString& text) { problem_->setText(text); }

QString BatchWindow::Problem() const { return problem_->text(); }

void BatchWindow::AddPaths(const QStringList& paths) {
  std::vector<batch::InputItem> added;
  std::vector<batch::InputProblem> problems;
  // What is added together comes in natural order, as a folder's files do.
  std::vector<std::string> ordered;
  for (const QString& path : paths) ordered.push_back(path.toStdString());
  // A stable natural sort orders the paths added together, as a folder's files are ordered, for
  // example "2.jpg" before "10.jpg".
  std::stable_sort(ordered.begin(), ordered.end(), batch::NaturalLess);
  QStringList sorted;
  for (const std::string& path : ordered) sorted << QString::fromStdString(path);
  for (const QString& path : sorted) {
    if (path.isEmpty()) continue;
    batch::AddInput(QDir::cleanPath(path).toStdString(), recursive_->isChecked(), added, problems);
  }
  // Skips paths already in the list. Each new item is pushed before the next one is checked, so
  // duplicates within one addition are dropped too.
  for (batch::InputItem& item : added) {
    const bool known = std::any_of(choices_.pictures.begin(), choices_.pictures.end(),
                                   [&](const batch::InputItem& p) { return p.path == item.path; });
    if (!known) choices_.pictures.push_back(std::move(item));
  }
  QStringList reasons;
  for (const batch::InputProblem& problem : problems) {
    reasons << QString::fromStdString(problem.path + ": " + problem.reason);
  }
  // The problems of this addition replace the previous message, and an addition without problems
  // clears it.
  ShowProblem(reasons.join("\n"));
  FillList();
  RefreshExample();
}

QStringList BatchWindow::ExampleNames() const {
  QStringList names;
  // Returns the example's non-empty lines; when planning failed, that is the error text.
  for (const QString& line : example_->text().split('\n', Qt::SkipEmptyParts)) names << line;
  return names;
}

// The collision check runs first, so its line follows every change that the example follows.
void BatchWindow::RefreshExample() {
  CheckCollisions();
  std::string error;
  batch::NamingRules naming;
  if (!NamingFromControls(naming, error)) {
    example_->setText(QString::fromStdString(error));
    return;
  }
  // The names the first three pictures get; the counter counts only pictures.
  std::vector<batch::InputItem> first;
  // Only readable files are taken, so the counter in the example numbers pictures just as the real
  // plan does.
  for (const batch::InputItem& item : choices_.pictures) {
    if (static_cast<int>(first.size()) == kExampleCount) break;
    if (Readable(item.path)) first.push_back(item);
  }
  if (first.empty()) {
    example_->setText(QString());
    return;
  }
  batch::PlanOptions options;
  // A blank folder cleans to an empty path, and BelowFolder then shows the outputs whole.
  options.outputFolder = QDir::cleanPath(output_->text().trimmed()).toStdString();
  options.naming = naming;
  options.extension = ChosenExtension();
  const int policy = ifExists_->currentIndex();
  // Without an output folder there is nothing existing to follow a policy against.
  options.ifExists = output_->text().trimmed().isEmpty()
                         ? batch::ExistingPolicy::kOverwrite
                         : kPolicies[policy >= 0 && policy < 3 ? policy : 0];
  const batch::PictureSetup setup = SetupFromMainWindow(choices_.sheets);
  // Sizes are predicted with the main window's setup, so {w} and {h} show rendered sizes and not
  // file sizes.
  const auto size = [&](const std::string& path, int32_t* width, int32_t* height) {
    return batch::PredictRenderedSize(path, setup, width, height);
  };
  std::vector<batch::BatchItem> plan;
  if (!batch::PlanBatch(first, options, Readable, size, plan, error)) {
    example_->setText(QString::fromStdString(error));
    return;
  }
  QStringList lines;
  for (const batch::BatchItem& item : plan) {
    QString line = BelowFolder(item.output, options.outputFolder);
    // A skipped picture shows its input path and the reason in place of an output name.
    if (item.status == batch::ItemStatus::kSkipped) {
      line = QString::fromStdString(item.input.path + " (skipped: " + item.reason + ")");
    }
    lines << line;
  }
  example_->setText(lines.join('\n'));
}

void BatchWindow::OnAddFiles() {
  QStringList files;
  // When the askFiles hook is set, it supplies the files in place of the file dialog; the folder,
  // output and job handlers below work the same way.
  if (askFiles) {
    files = askFiles();
  } else {
    files = QFileDialog::getOpenFileNames(this, "Add Pictures", QString(), QString(), nullptr,
                                          QFileDialog::DontUseNativeDialog);
  }
  if (!files.isEmpty()) AddPaths(files);
}

void BatchWindow::OnAddFolder() {
  QString folder;
  if (askFolder) {
    folder = askFolder();
  } else {
    folder = QFileDialog::getExistingDirectory(
        this, "Add Folder", QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  }
  if (!folder.isEmpty()) AddPaths({folder});
}

void BatchWindow::OnRemove() {
  std::vector<int> rows;
  for (const QListWidgetItem* item : list_->selectedItems()) rows.push_back(list_->row(item));
  // Rows are erased from the highest down, so each erase leaves the lower rows still to go in
  // place: with rows 1 and 3 selected, 3 goes first and then 1.
  std::sort(rows.rbegin(), rows.rend());
  for (const int row : rows) {
    if (row >= 0 && row < static_cast<int>(choices_.pictures.size())) {
      choices_.pictures.erase(choices_.pictures.begin() + row);
    }
  }
  FillList();
  RefreshExample();
}

void BatchWindow::OnBrowseOutput() {
  QString folder;
  if (askOutputFolder) {
    folder = askOutputFolder();
  } else {
    folder = QFileDialog::getExistingDirectory(
        this, "Output Folder", output_->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  }
  if (!folder.isEmpty()) output_->setText(folder);
}

bool BatchWindow::SaveJob(const QString& path) {
  // Copies the controls into the choices first, so the file holds what the window shows.
  TakeChoices();
  std::string error;
  batch::NamingRules naming;
  if (!NamingFromControls(naming, error)) {
    ShowProblem(QString::fromStdString(error));
    return false;
  }
  // The job holds the current source's settings plus the batch keys. A failure shows the error and
  // returns false; success clears the message.
  job::JobDocument document = job::JobFromSettings(app::GetSourceList()->Current());
  AddBatchChoices(choices_, document);
  if (!job::WriteJobFile(path.toStdString(), document, error)) {
    ShowProblem(QString::fromStdString(error));
    return false;
  }
  ShowProblem(QString());
  return true;
}

bool BatchWindow::LoadJob(const QString& path) {
  LoadedJob loaded;
  QString error;
  // The loadJob hook, when set, reads the file in place of LoadJobFile.
  const bool done = loadJob ? loadJob(path, loaded, error) : LoadJobFile(path, loaded, error);
  if (!done) {
    ShowProblem(error);
    return false;
  }
  // An output folder is taken only when the job names one; otherwise the current folder stays.
  if (!loaded.outputFolder.empty()) output_->setText(QString::fromStdString(loaded.outputFolder));
  recursive_->setChecked(loaded.recursive);
  sheets_->setChecked(loaded.sheets);
  // Each setter fires its change signal and refreshes the example along the way; TakeChoices then
  // stores the final values, and one last refresh follows.
  template_->setText(QString::fromStdString(loaded.naming.nameTemplate));
  counterStart_->setValue(static_cast<int>(loaded.naming.counterStart));
  counterStep_->setValue(static_cast<int>(loaded.naming.counterStep));
  // Case and policy change only when the loaded value matches an entry; otherwise the combo keeps
  // its current selection.
  for (int i = 0; i < 3; ++i) {
    if (kCases[i] == loaded.naming.letterCase) letterCase_->setCurrentIndex(i);
    if (kPolicies[i] == loaded.ifExists) ifExists_->setCurrentIndex(i);
  }
  replaceSpaces_->setChecked(loaded.naming.spaces.has_value());
  if (loaded.naming.spaces) spaces_->setText(QString::fromStdString(*loaded.naming.spaces));
  html_->setChecked(loaded.lists.html);
  csv_->setChecked(loaded.lists.csv);
  json_->setChecked(loaded.lists.json);
  TakeChoices();
  ShowProblem(QString());
  RefreshExample();
  return true;
}

void BatchWindow::OnLoadJob() {
  QString path;
  if (askJobToLoad) {
    path = askJobToLoad();
  } else {
    path = QFileDialog::getOpenFileName(this, "Load Job", QString(), "Job files (*.json)", nullptr,
                                        QFileDialog::DontUseNativeDialog);
  }
  if (!path.isEmpty()) LoadJob(path);
}

void BatchWindow::OnSaveJob() {
  QString path;
  if (askJobPath) {
    path = askJobPath();
  } else {
    path = QFileDialog::getSaveFileName(this, "Save Job", QString(), "Job files (*.json)", nullptr,
                                        QFileDialog::DontUseNativeDialog);
    // Adds ".json" when the typed name has no suffix; a path from the askJobPath hook is used as
    // it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".json";
  }
  if (!path.isEmpty()) SaveJob(path);
}

// Checks run in order: the pictures, the naming rules, the folder, and then whether the folder can
// be made. The first failure is shown, and the window stays open.
void BatchWindow::OnStart() {
  TakeChoices();
  std::string error;
  if (choices_.pictures.empty()) {
    ShowProblem("Add the pictures first.");
    return;
  }
  batch::NamingRules naming;
  if (!NamingFromControls(naming, error)) {
    ShowProblem(QString::fromStdString(error));
    return;
  }
  if (choices_.outputFolder.isEmpty()) {
    ShowProblem("Choose the output folder.");
    return;
  }
  // A relative folder is resolved against the process's working directory, then created with its
  // parents before planning.
  const QString folder = QDir::cleanPath(QFileInfo(choices_.outputFolder).absoluteFilePath());
  if (!QDir().mkpath(folder)) {
    ShowProblem(QString("Cannot make the output folder %1.").arg(folder));
    return;
  }
  batch::PlanOptions options;
  options.outputFolder = folder.toStdString();
  options.naming = naming;
  options.extension = ChosenExtension();
  options.ifExists = choices_.ifExists;
  const batch::PictureSetup setup = SetupFromMainWindow(choices_.sheets);
  const auto size = [&](const std::string& path, int32_t* width, int32_t* height) {
    return batch::PredictRenderedSize(path, setup, width, height);
  };
  std::vector<batch::BatchItem> plan;
  // Here the whole list is planned with the chosen policy and predicted sizes, so existing files
  // and collisions are settled before the window accepts.
  if (!batch::PlanBatch(choices_.pictures, options, Readable, size, plan, error)) {
    ShowProblem(QString::fromStdString(error));
    return;
  }
  // The plan, setup, folder and lists are kept for Planned(), which the caller reads after
  // acceptance.
  planned_ = PlannedBatch{std::move(plan), setup, options.outputFolder, choices_.lists};
  ShowProblem(QString());
  accept();
}

void BatchWindow::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is accepted when at least one URL is a local file.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void BatchWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Only local files are taken; other URLs in the same drop are ignored.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  AddPaths(paths);
}

void RunBatchWindows(QWidget* parent, const std::function<void(BatchWindow&)>& configure) {
  // One batch at a time: two runs planned into one folder could take the same names.
  static QPointer<BatchProgressWindow> running;
  if (running != nullptr && running->Running()) {
    running->raise();
    running->activateWindow();
    return;
  }
  PlannedBatch planned;
  {
    // The setup window lives in this block and is gone before the progress window opens; configure
    // may adjust it before it is shown.
    BatchWindow window(parent, SessionBatchChoices());
    if (configure) configure(window);
    if (ExecWindowModal(window) != QDialog::Accepted) return;
    planned = window.Planned();
  }
  // The progress window runs on its own beside the main window and goes when closed.
  auto* progress = new BatchProgressWindow(parent, std::move(planned));
  // Deleted when closed, which clears the QPointer above.
  progress->setAttribute(Qt::WA_DeleteOnClose);
  running = progress;
  progress->show();
}

}  // namespace velmora::gui
