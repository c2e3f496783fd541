#pragma once
// What one deployment of the program sets: the server it talks to, the web
// pages it opens, and the vendor's texts. Everything lives here so that a
// deployment changes one file. With the defaults no request leaves the
// machine and the page entries do nothing.

#include <QString>
#include <QStringList>

namespace app {

struct Deployment {
  // Host of the update check and usage report; empty: no requests are made.
  QString serverHost;
  int serverPort = 0;  // 0: the HTTP port 80

  // Web pages opened in the default browser; an empty address does nothing.
  QString pageListeningMaterial;  // menu "资料" (command 32781)
  QString pageFaq;                // 32784
  QString pageProductHome;        // 32786
  QString pageBlog;               // 32838
  QString pageTools;              // every tool entry (32847)
  QString pageAnnouncement;       // the embedded page in the control panel
  QString pageDownload;           // "下载最新版" in the new-version notice

  // Menu texts.
  QString sampleItemText;   // the one item of the popup "试听"
  QStringList toolEntries;  // menu "工具", separators between entries
  QString productSiteText;  // help menu entry for the product home page

  // About box: the vendor's notice and contact lines, one label line each.
  QStringList aboutNotice;
  QStringList aboutContact;
};

// The deployment in force; tests may change it (for example to point the
// server at loopback) before building the windows.
Deployment& deployment();

// deployment().pageListeningMaterial, for the message about a missing subtitle file.
QString listeningMaterialUrl();

}  // namespace app
