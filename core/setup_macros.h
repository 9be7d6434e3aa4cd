// Path macros ($DEST, $TEMP, $LINK, $NAME, $VERSION, $DESKTOP, $STARTMENU, $PROGRAMS) and the cleaning
// of the paths built from them. The setup resources implement the source on Windows; tests use a fake.
#pragma once

#include "dux/text.h"

namespace setup {

using dux::String;
using dux::StringView;

// The values the macros stand for. Folders end with a backslash; the destination is empty until set.
// Each value is asked for only when its macro occurs, so a text without $NAME never needs a product name.
class ISetupMacroSource {
 public:
  virtual ~ISetupMacroSource() = default;
  virtual String GetDestPath() const = 0;
  virtual String GetTempFolder() const = 0;
  virtual String GetHomePage() const = 0;
  // Raises EInstallerGeneralError "Setup has wrong config" when the script names no product.
  virtual String GetProductName() const = 0;
  virtual String GetFullVersion() const = 0;
  virtual String GetDesktopFolder() const = 0;
  virtual String GetProgramsFolder() const = 0;
  virtual String GetProgramFilesFolder() const = 0;
};

// Replaces, case-sensitively and in this order, "\n" by CR LF, then $DEST, $TEMP, $LINK, $NAME, $VERSION,
// $DESKTOP, $STARTMENU and $PROGRAMS; a value inserted by one step is seen by the steps after it.
String ExpandMacros(StringView text, const ISetupMacroSource& source);

// The macros of ExpandMacros, but never a line break (a "\n" of a path is a separator and a name
// beginning with "n"), then MakeValidPath.
String ExpandPath(StringView text, const ISetupMacroSource& source);

// The longest component a path keeps.
constexpr size_t kMaxPathComponent = 260;

// Makes a valid path of a text: keeps its root (a drive "X:", or "\\server" of a network path, after
// dropping a leading "\\?\"), drops empty components, cleans every other one (a double quote becomes an
// apostrophe; \ " < > * : ? | / and control characters go; leading blanks and trailing blanks and dots go;
// at most kMaxPathComponent characters) and keeps a trailing backslash. ".." and "." clean to nothing
// and are dropped, so a cleaned path never climbs out of its folder.
String MakeValidPath(StringView path);

}  // namespace setup
