// Picture files for tests: solid and half-transparent images encoded by Qt, and hand-made files
// that lie about themselves (a PNG or BMP header declaring a gigantic picture over almost no data).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

inline QImage ImagemSolida(int Largura, int Altura, QRgb Cor) {
  QImage imagem(Largura, Altura, QImage::Format_RGB32);
  imagem.fill(Cor);
  return imagem;
}

inline QByteArray Codificar(const QImage& Imagem, const char* Formato) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter escritor(&buffer, Formato);
  if (!escritor.write(Imagem)) return {};
  return bytes;
}

inline quint32 Crc32(const QByteArray& Dados) {
  quint32 crc = 0xFFFFFFFFu;
  for (char c : Dados) {
    crc ^= static_cast<quint8>(c);
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline QByteArray BlocoPng(const QByteArray& Tipo, const QByteArray& Dados) {
  QByteArray bloco(4, '\0');
  qToBigEndian<quint32>(quint32(Dados.size()), bloco.data());
  QByteArray corpo = Tipo + Dados;
  QByteArray crc(4, '\0');
  qToBigEndian<quint32>(Crc32(corpo), crc.data());
  return bloco + corpo + crc;
}

// A valid PNG header that declares Largura x Altura pixels of 8-bit RGBA, with a few bytes of
// compressed data that cannot fill them.
inline QByteArray PngGigante(quint32 Largura, quint32 Altura) {
  QByteArray ihdr(13, '\0');
  qToBigEndian<quint32>(Largura, ihdr.data());
  qToBigEndian<quint32>(Altura, ihdr.data() + 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 6;  // RGBA
  const QByteArray idat = QByteArray::fromHex("789c63000000010001");  // zlib of one zero byte
  return QByteArray::fromHex("89504e470d0a1a0a") + BlocoPng("IHDR", ihdr) + BlocoPng("IDAT", idat) +
         BlocoPng("IEND", {});
}

// A Windows bitmap header declaring Largura x Altura pixels of 24 bits, followed by no pixels.
inline QByteArray BmpGigante(qint32 Largura, qint32 Altura) {
  QByteArray bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  qToLittleEndian<quint32>(54, bmp.data() + 2);
  qToLittleEndian<quint32>(54, bmp.data() + 10);
  qToLittleEndian<quint32>(40, bmp.data() + 14);
  qToLittleEndian<qint32>(Largura, bmp.data() + 18);
  qToLittleEndian<qint32>(Altura, bmp.data() + 22);
  qToLittleEndian<quint16>(1, bmp.data() + 26);
  qToLittleEndian<quint16>(24, bmp.data() + 28);
  return bmp;
}

// Colours without alpha, compared channel by channel.
inline bool CorPerto(QRgb A, QRgb B, int Tolerancia) {
  return std::abs(qRed(A) - qRed(B)) <= Tolerancia && std::abs(qGreen(A) - qGreen(B)) <= Tolerancia &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerancia;
}

// The smallest rectangle holding every pixel near Cor; empty when there is none.
inline QRect CaixaDaCor(const QImage& Imagem, QRgb Cor, int Tolerancia = 2) {
  QRect caixa;
  for (int y = 0; y < Imagem.height(); ++y)
    for (int x = 0; x < Imagem.width(); ++x)
      if (CorPerto(Imagem.pixel(x, y), Cor, Tolerancia)) caixa |= QRect(x, y, 1, 1);
  return caixa;
}

// How many pixels are exactly Cor (alpha ignored).
inline int ContarCor(const QImage& Imagem, QRgb Cor, const QRect& Onde) {
  int n = 0;
  for (int y = Onde.top(); y <= Onde.bottom(); ++y)
    for (int x = Onde.left(); x <= Onde.right(); ++x) n += (Imagem.pixel(x, y) & 0xFFFFFF) == (Cor & 0xFFFFFF);
  return n;
}
