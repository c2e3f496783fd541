#pragma once
// The vendor's announcement page at the right end of the control panel: an
// HTML page fetched once over HTTP and shown read-only. Links open in the
// default browser; there is no context menu, and nothing of the page runs
// (no scripts, no plug-ins, no resources fetched). Any failure leaves the
// area empty.

#include <QTextBrowser>
#include <QUrl>

namespace app {

class UiServices;
class WebAccess;

class AnnouncementPage : public QTextBrowser {
  Q_OBJECT
 public:
  // Bytes of a page beyond which it is not shown.
  static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;

  AnnouncementPage(UiServices& ui, QWidget* parent = nullptr);

  // Fetches `url` (http) once; the page appears when it has arrived whole with
  // status 200. Call once.
  void load(const QUrl& url);

  // True once the page has been shown.
  bool pageShown() const { return shown_; }

 protected:
  // Nothing the page names is loaded: no images, style sheets or files.
  QVariant loadResource(int type, const QUrl& name) override;

 signals:
  // The fetch has ended, shown or not.
  void loadEnded(bool shown);

 private:
  UiServices& ui_;
  WebAccess* web_ = nullptr;
  QUrl url_;
  bool shown_ = false;
};

// Makes the page for the deployment's announcement address inside the
// control panel and starts its fetch; null when the deployment names no page.
QWidget* createAnnouncementPage(UiServices& ui, QWidget* controlPanel);

}  // namespace app
