/*
 * Holds the one process-wide Deployment, filled lazily with the default menu and About texts on
 * first use. The server host and the page addresses are left empty.
 */
#include "app/shell/deployment.h"

namespace app {

namespace {

Deployment defaults() {
  Deployment d;
  d.sampleItemText = QStringLiteral("eg.mp3（英语短文《My Day》，附中文翻译）");
  d.toolEntries = {QStringLiteral("单词听写练习…"), QStringLiteral("录音剪辑工具…")};
  d.productSiteText = QStringLiteral("访问软件主页");
  d.aboutNotice = {QStringLiteral("本软件为免费软件，可自由复制和传播。"),
                   QStringLiteral("请勿用于商业用途。")};
  d.aboutContact = {QStringLiteral("意见和建议请通过软件主页反馈。")};
  return d;
}

}  // namespace

Deployment& deployment() {
  static Deployment d = defaults();
  return d;
}

QString listeningMaterialUrl() { return deployment().pageListeningMaterial; }

}  // namespace app
