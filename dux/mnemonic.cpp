#include "dux/mnemonic.h"

namespace dux {

String WithoutMnemonics(StringView caption) {
  String out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 == caption.size()) break;  // a lone marker at the end marks nothing
      ++i;                                 // "&x" reads x, "&&" reads '&'
    }
    out += caption[i];
  }
  return out;
}

}  // namespace dux
