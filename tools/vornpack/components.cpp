// vornpack components: the Components list of Install.xml against the product folder.
#include <cstdio>
#include <regex>

#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/memory_stream.h"
#include "dux/path.h"
#include "tools/vornpack/release.h"

namespace vornpack {
namespace fs = std::filesystem;
using dux::String;
using dux::StringView;

namespace {

// Matches case-insensitively through dux::SameText, so an entry value "vorn.EXE" counts as holding
// a collected file named "VORN.exe".
bool Holds(const std::vector<BuildInput>& files, StringView name) {
  return std::any_of(files.begin(), files.end(), [&](const BuildInput& f) { return dux::SameText(f.name, name); });
}

// Converts to UTF-8 first and escapes only the four characters that matter inside a double-quoted
// attribute or element text; the bytes of multi-byte UTF-8 sequences never equal these ASCII
// characters and pass through unchanged.
std::string Escape(StringView text) {
  std::string out;
  for (char c : dux::ToUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes a self-closing element when Value is empty or equals the last part of Name; otherwise
// Value becomes element text. For example, Name "$DEST\Skins\Dark\main.png" with Value
// "Skins\Dark\main.png" differs from "main.png", so it gets text.
std::string EntryXml(const setup::TSetupScriptFile& entry) {
  std::string xml = "<File name=\"" + Escape(entry.Name) + "\"";
  if (!entry.LangFamily.empty()) xml += " lang-family=\"" + Escape(entry.LangFamily) + "\"";
  if (entry.Value.empty() || entry.Value == dux::FileNamePart(entry.Name)) return xml + "/>";
  return xml + ">" + Escape(entry.Value) + "</File>";
}

// The script's text with its Components element replaced by these lines, indented as the element was.
std::string ReplaceComponents(const std::string& text, const std::vector<std::string>& lines) {
  // The first group captures the blanks before the tag as the indent; the match ends at "/>" or at
  // the first closing tag (lazy), case-insensitively, so only the first Components element is
  // replaced and any attributes on it are dropped.
  static const std::regex element(R"(([ \t]*)<Components\b[^>]*?(/>|>[\s\S]*?</Components\s*>))", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(text, m, element))
    throw dux::EInvalidOperation(u"Install.xml has no Components element to write (add <Components/> to <product>)");
  const std::string indent = m[1].str();
  std::string out = indent + "<Components>\n";
  for (const std::string& line : lines) out += indent + "  " + line + "\n";
  out += indent + "</Components>";
  // Prefix and suffix keep every byte outside the element unchanged.
  return m.prefix().str() + out + m.suffix().str();
}

}  // namespace

// In check mode, prints each difference and returns 1 if there is any. In write mode, keeps the
// entries whose file exists, drops the stale ones and appends an entry for each unlisted product
// file.
int Components(const fs::path& setupDir, const fs::path& productDir, bool write) {
  const fs::path scriptPath = setupDir / "Install.xml";
  const std::vector<BuildInput> product = CollectFolder(productDir);
  // Entries may install files from the setup folder too, so those keep an entry from counting as
  // stale.
  const std::vector<BuildInput> setupFiles = CollectFolder(setupDir);
  std::string text;
  {
    // The raw bytes are kept so that a rewrite can splice into them rather than reserialize the
    // script.
    dux::TDUXFileStream file(scriptPath.u16string(), dux::FileMode::OpenRead, dux::FileShare::DenyWrite);
    text = file.ReadToEnd();
  }
  setup::TSetupScript script;
  {
    dux::TDUXMemoryStream stream(text);
    script.LoadFromStream(stream);
  }
  std::vector<std::string> kept, stale, missing;
  for (size_t i = 0; i < script.Components.Count(); ++i) {
    const setup::TSetupScriptFile& entry = script.Components.Items(i);
    // An entry is kept if its value names a file in either folder, and stale otherwise; the
    // original order is preserved.
    const String value = entry.GetValue();
    (Holds(product, value) || Holds(setupFiles, value) ? kept : stale).push_back(EntryXml(entry));
  }
  // Only product files are ever added, and only when no entry's value names them
  // (case-insensitive).
  for (const BuildInput& file : product) {
    bool listed = false;
    for (size_t i = 0; i < script.Components.Count() && !listed; ++i)
      listed = dux::SameText(script.Components.Items(i).GetValue(), file.name);
    if (listed) continue;
    setup::TSetupScriptFile entry;
    // The file lands at the same relative path below $DEST: "Skins\Dark\main.png" becomes
    // "$DEST\Skins\Dark\main.png".
    entry.Name = u"$DEST\\" + file.name;
    entry.Value = file.name;
    missing.push_back(EntryXml(entry));
  }
  if (write) {
    // A NUL byte without a UTF-8 byte-order mark points to a UTF-16 script, which the byte-wise
    // regex and the UTF-8 lines would corrupt.
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0 && text.find('\0') != std::string::npos)
      throw dux::EInvalidOperation(u"Install.xml is not UTF-8; only a UTF-8 script can be rewritten");
    std::vector<std::string> lines = kept;
    lines.insert(lines.end(), missing.begin(), missing.end());
    // Runs before the file is opened for writing, so a missing Components element throws and
    // leaves Install.xml untouched.
    const std::string rewritten = ReplaceComponents(text, lines);
    dux::TDUXFileStream file(scriptPath.u16string(), dux::FileMode::Create);
    file.WriteBuffer(rewritten.data(), rewritten.size());
    std::printf("%s: %zu components (%zu added, %zu removed)\n", scriptPath.string().c_str(), lines.size(),
                missing.size(), stale.size());
    return 0;
  }
  for (const std::string& line : missing) std::printf("not listed: %s\n", line.c_str());
  for (const std::string& line : stale) std::printf("no such file: %s\n", line.c_str());
  if (missing.empty() && stale.empty())
    std::printf("%s: the Components list matches the product folder\n", scriptPath.string().c_str());
  // Returns 1 on any difference, matching the usage text's "1 on a failure".
  return missing.empty() && stale.empty() ? 0 : 1;
}

}  // namespace vornpack
