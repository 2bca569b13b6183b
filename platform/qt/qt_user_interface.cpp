/*
 * Implements the program's message boxes, file and folder dialogs and busy cursor with Qt widgets.
 * Paths cross the boundary as DOS text: a start folder goes through FolderExists and HostPath
 * before a dialog opens, and a chosen host path comes back through DosPath. Filters in the
 * "description|patterns|…" form become Qt name filters.
 */
#include "platform/qt/qt_user_interface.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include "platform/paths.h"

namespace platform {
namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::None:
      break;
  }
  // MessageIcon::None, and any value outside the enumeration, shows no icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Any other value gets a single Ok button.
  return QMessageBox::Ok;
}

// Text is taken as UTF-8.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The host folder a dialog starts in: the DOS folder when it exists, else the current one.
QString StartFolder(const std::string& dos_folder) {
  // A DOS folder that does not exist, or whose drive is unknown, falls back to the current folder.
  auto host = FolderExists(dos_folder) ? HostPath(dos_folder) : std::nullopt;
  return host ? Text(*host) : QDir::currentPath();
}

// The DOS path of what a dialog chose; nothing when no drive holds it.
std::optional<std::string> Chosen(const QString& host_path) {
  return DosPath(host_path.toStdString());
}

}  // namespace

// Pairs of description and patterns: "Images (*.jpg)|*.jpg;*.png|All (*.*)|*.*" gives "Images
// (*.jpg *.png)" and "All (*)". A trailing part with no partner is dropped.
QStringList NameFilters(const std::string& filter) {
  QStringList parts = Text(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    qsizetype bracket = description.lastIndexOf('(');
    // A description's own bracketed pattern list is cut off and rebuilt from the real patterns; a
    // bracket at index 0 is kept.
    if (bracket > 0 && description.endsWith(')')) description = description.left(bracket).trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      // "*.*" becomes "*" so that it also matches names without a dot.
      if (pattern == "*.*") pattern = "*";
    }
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

void QtUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  QMessageBox box(QtIcon(icon), Text(caption), Text(text), QMessageBox::Ok);
  box.exec();
}

MessageResult QtUi::Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                        MessageButtons buttons) {
  QMessageBox box(QtIcon(icon), Text(caption), Text(text), QtButtons(buttons));
  switch (box.exec()) {
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    default:
      // Cancel, Escape or closing the box land here and give whatever SafeAnswer chooses for these
      // buttons.
      return SafeAnswer(buttons);
  }
}

std::optional<std::string> QtUi::OpenFile(const std::string& title, const std::string& filter,
                                          const std::string& initial_folder) {
  QFileDialog dialog(nullptr, Text(title), StartFolder(initial_folder));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(NameFilters(filter));
  // A chosen file that lies on no drive also gives nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Chosen(dialog.selectedFiles().front());
}

std::optional<std::string> QtUi::PickFolder(const std::string& caption,
                                            const std::string& start_folder) {
  QFileDialog dialog(nullptr, Text(caption), StartFolder(start_folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Chosen(dialog.selectedFiles().front());
}

void QtUi::SetBusyCursor(bool busy) {
  if (busy) {
    // Only one override is pushed however often busy is set, so a single release clears it.
    if (!QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    // Pops every stacked override cursor, including any pushed outside this method.
    while (QGuiApplication::overrideCursor())
      QGuiApplication::restoreOverrideCursor();
  }
}

void QtUi::ProcessMessages() {
  QCoreApplication::processEvents();
}

DesktopUi::DesktopUi() {
  // Without a display, scope_ stays empty.
  if (DisplayPresent()) scope_.emplace(qt_);
}

}  // namespace platform
