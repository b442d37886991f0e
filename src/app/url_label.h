// A link label: underlined text in the highlight colour that opens a web address when clicked.
#pragma once

#include <QLabel>
#include <QUrl>
#include <functional>

namespace brenvik {

// Hands its address to the desktop on a left click; after the first successful open it turns
// purple for good. A failed open shows nothing and leaves the colour as it was.
class UrlLabel final : public QLabel {
public:
  using Opener = std::function<bool(const QUrl &)>;

  UrlLabel(const QString &caption, const QUrl &url, QWidget *parent);

  const QUrl &url() const { return url_; }
  bool visited() const { return visited_; }

  // Replaces the way the address is opened (QDesktopServices::openUrl by default).
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // Opens the address as a click does; true when the desktop reported success.
  bool open();

protected:
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void setTextColour(const QColor &colour);

  QUrl url_;
  Opener opener_;
  bool visited_ = false;
};

} // namespace brenvik
