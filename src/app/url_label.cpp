// The link label and its one-way change to the visited colour.
#include "app/url_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace brenvik {

// Shows a link whose clicks and direct open calls share one path through the replaceable opener,
// and only a true result marks it visited and recolours it.
UrlLabel::UrlLabel(const QString &caption, const QUrl &url, QWidget *parent)
    : QLabel(caption, parent), url_(url),
      opener_([](const QUrl &address) { return QDesktopServices::openUrl(address); }) {
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setTextColour(palette().color(QPalette::Highlight));
}

bool UrlLabel::open() {
  // An empty opener counts as a failed open, since calling an empty std::function would throw.
  if (!opener_ || !opener_(url_))
    return false;
  visited_ = true;
  setTextColour(QColor(128, 0, 128));
  return true;
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *event) {
  // Releasing outside the label, after dragging off it, cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    open();
  QLabel::mouseReleaseEvent(event);
}

void UrlLabel::setTextColour(const QColor &colour) {
  QPalette shades = palette();
  shades.setColor(QPalette::WindowText, colour);
  setPalette(shades);
}

} // namespace brenvik
