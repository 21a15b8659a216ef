// SPDX-License-Identifier: MIT
#pragma once
/// The licences screen, from the settings: the game's licence and the notices
/// of the libraries in it, a page at a time, turned with Previous and Next.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Text;
}  // namespace engine

namespace contrail {

class PopupController;

/// `text`'s lines broken at spaces into lines of at most `columns`
/// characters (a word longer than that is cut), with each broken line's
/// leading spaces kept on the lines it continues on.
std::vector<std::string> WrapLines(std::string_view text, size_t columns);

class LicencesScreen : public engine::Behaviour {
 public:
  PopupController* popupController = nullptr;
  engine::Text* body = nullptr;
  engine::Text* pageLabel = nullptr;  // "2 / 7"

  /// The notices to show, wrapped to `columns` and cut into pages of `rows` lines.
  void SetText(std::string_view text, size_t columns, size_t rows);
  size_t PageCount() const { return pages_.size(); }
  const std::string& Page(size_t i) const { return pages_[i]; }
  size_t CurrentPage() const { return page_; }

  /// From the settings: shows the first page instead.
  void Open();
  /// Back to the settings.
  void Close();
  void NextPage();
  void PreviousPage();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(popupController);
    v(body);
    v(pageLabel);
  }

  bool RunsWhileGamePaused() const override { return true; }

 private:
  void Show();

  std::vector<std::string> pages_;
  size_t page_ = 0;

  ENGINE_COMPONENT(LicencesScreen)
};

}  // namespace contrail
