// Downloads kept to this machine and this program: a cache location of its own in a temporary
// folder (XDG_CACHE_HOME), removed with the object, and no proxy from the environment, so that
// nothing but the tests' own server on 127.0.0.1 is ever contacted.
#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

class TRedeIsolada {
public:
  TRedeIsolada() {
    qputenv("XDG_CACHE_HOME", FCache.path().toLocal8Bit());
    for (const char* nome :
         {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY"})
      qunsetenv(nome);
  }
  TRedeIsolada(const TRedeIsolada&) = delete;
  TRedeIsolada& operator=(const TRedeIsolada&) = delete;

  bool Valida() const { return FCache.isValid(); }

private:
  QTemporaryDir FCache;
};
