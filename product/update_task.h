// TSetupUpdateTask: a small step that carries an older installation over to the new one or undoes its
// Windows integration. The preparation runs tasks with its deletion list; the uninstaller without one.
#pragma once

#include "core/setup_action.h"

namespace dux {
class TDUXStringList;
}

namespace setup::vorn {

class TSetupUpdateTask : public TSetupPersistent {
 public:
  explicit TSetupUpdateTask(ISetupSession& session) : TSetupPersistent(session) {}
  TSetupUpdateTask(const TSetupUpdateTask&) = delete;
  TSetupUpdateTask& operator=(const TSetupUpdateTask&) = delete;

  // `list`: the full paths the preparation will delete, or null.
  virtual void Execute(dux::TDUXStringList* list) = 0;
};

}  // namespace setup::vorn
