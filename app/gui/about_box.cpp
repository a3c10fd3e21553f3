#include "app/gui/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <charconv>
#include <climits>
#include <optional>
#include <string>

#include "app/gui/dialog_look.h"
#include "app/gui/site_addresses.h"
#include "app/install_folder.h"
#include "app/registry.h"
#include "app/gui/controls/internet_link.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/own_control.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 178;
constexpr int kInnerWidth = kWidth - 14;

// The box's two bitmaps are the program's logo and its name as a title banner; the
// logo is the built-in picture the window icon uses, the banner is drawn as text.
constexpr int kIconPicture = 220;

QLabel* AddPicture(QWidget* parent, int number, const QRect& area, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setGeometry(area);
  label->setAlignment(alignment);
  const QImage picture = framework::LoadBuiltInComposedOver(number, framework::kPanelColourValue);
  if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
  return label;
}

controls::LabelControl* AddText(QWidget* parent, const QString& text, const QRect& area, int id = -1) {
  auto* label = new controls::LabelControl(text, parent);
  label->SetAlignment(controls::LabelControl::kCentred);
  label->setGeometry(area);
  if (id >= 0) label->setObjectName(QString::number(id));
  return label;
}

void AddSeparator(QWidget* parent, int y) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(framework::DialogRect(7, y, kInnerWidth, 2));
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Velmora Free"));
  setObjectName("205");
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(framework::DialogUnitsToPixelsX(kWidth), framework::DialogUnitsToPixelsY(kHeight));

  AddPicture(this, kIconPicture, framework::DialogRect(7, 7, 36, 32), Qt::AlignCenter);
  auto* banner = new QLabel(QStringLiteral("Velmora"), this);
  banner->setGeometry(framework::DialogRect(47, 7, 186, 26));
  banner->setAlignment(Qt::AlignCenter);
  banner->setFont(framework::DialogFont(20, true));
  banner->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  version_ = AddText(this, VersionLine(), framework::DialogRect(47, 34, 186, 10), kVersionId);
  version_->SetBold(true);
  AddText(this, QStringLiteral("Velmora Free resizes pictures and makes thumbnails."),
          framework::DialogRect(7, 47, kInnerWidth, 10), kEditionId);
  AddSeparator(this, 61);

  // Both links lead where the project answers: its home page when the build names one,
  // else the user guide's "About" section.
  AddText(this, QStringLiteral("For comments, bug reports and suggestions, see"),
          framework::DialogRect(7, 67, kInnerWidth, 10));
  auto* mail = new controls::InternetLink(HomeAddressText(), this);
  mail->setObjectName(QString::number(kMailLinkId));
  mail->SetTarget(HomeAddress().toString());
  mail->setGeometry(framework::DialogRect(7, 78, kInnerWidth, 10));
  AddText(this, QStringLiteral("For the latest version, see"),
          framework::DialogRect(7, 92, kInnerWidth, 10));
  auto* web = new controls::InternetLink(HomeAddressText(), this);
  web->setObjectName(QString::number(kWebLinkId));
  web->SetTarget(HomeAddress().toString());
  web->setGeometry(framework::DialogRect(7, 103, kInnerWidth, 10));
  for (controls::InternetLink* link : {mail, web}) {
    connect(link, &controls::InternetLink::NotOpened, this,
            [](const QString& address) { ShowUnopened(QUrl(address)); });
  }
  AddSeparator(this, 117);

  auto* notice = new QLabel(
      QStringLiteral("Velmora is free software: you may share and change it under the terms "
                     "of the GNU General Public License, version 3 or later. It comes with "
                     "no warranty."),
      this);
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignCenter);
  notice->setFont(framework::LabelFont(false));
  notice->setGeometry(framework::DialogRect(7, 121, kInnerWidth, 30));

  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setObjectName(QString::number(kHelpId));
  help->setGeometry(framework::DialogRect(127, 157, 50, 14));
  connect(help, &QPushButton::clicked, this, &AboutBox::OpenHelp);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QString::number(kCloseId));
  close->setGeometry(framework::DialogRect(183, 157, 50, 14));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // The About box has a skin control of its own.
  auto* skin = new skin::SkinControl(this);
  skin->LoadSkin(QString::fromStdString(app::GetInstallFolder() + "/video_ex.dll"));
  skin->SkinWindow(this);
}

int32_t AboutBox::RegistryNumber(const char* name) {
  const std::optional<std::string> text = app::ReadRegistryValue(name);
  if (!text) return 0;
  int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || at != end || value < INT32_MIN || value > UINT32_MAX) return 0;
  // A 32-bit registry number; large unsigned values read as the same 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

QString AboutBox::VersionLine() {
  return QStringLiteral("Version %1.%2").arg(RegistryNumber("Major")).arg(RegistryNumber("Minor"));
}

void AboutBox::OpenHelp() {
  if (app::GetInstallFolder().empty()) return;
  OpenOrShow(GuideAddress());
}

void RunAboutBox(QWidget* parent) {
  AboutBox box(parent);
  ExecWindowModal(box);
}

}  // namespace velmora::gui
