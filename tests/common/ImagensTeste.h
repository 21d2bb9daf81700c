// Picture files for tests: solid and half-transparent images encoded by Qt, hand-made files that
// lie about themselves (a PNG or BMP header declaring a gigantic picture over almost no data), and
// hand-made files of kinds Qt does not write: an animated GIF, a JPEG with an EXIF orientation.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

inline QImage ImagemSolida(int Largura, int Altura, QRgb Cor) {
  QImage imagem(Largura, Altura, QImage::Format_RGB32);
  imagem.fill(Cor);
  return imagem;
}

// Noise: every pixel an opaque colour drawn from a generator seeded with Semente, row by row, so
// that no pixel predicts its neighbours and the same seed gives the same picture.
inline QImage ImagemAleatoria(int Largura, int Altura, unsigned Semente) {
  std::mt19937 gerador(Semente);
  QImage imagem(Largura, Altura, QImage::Format_RGB32);
  for (int y = 0; y < Altura; ++y) {
    auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
    for (int x = 0; x < Largura; ++x) linha[x] = 0xFF000000u | (gerador() & 0xFFFFFF);
  }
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

// An animated GIF of solid frames, Cores[i] the colour of frame i (at most 4 frames). Its LZW
// data sends a clear code before every pixel, so that every code stays 3 bits wide.
inline QByteArray GifAnimado(quint16 Largura, quint16 Altura, const std::vector<QRgb>& Cores) {
  QByteArray gif("GIF89a");
  auto curto = [&gif](quint16 v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
  curto(Largura);
  curto(Altura);
  gif.append(char(0x81)).append('\0').append('\0');  // a global table of 4 colours
  for (std::size_t i = 0; i < 4; ++i) {
    const QRgb cor = i < Cores.size() ? Cores[i] : 0;
    gif.append(char(qRed(cor))).append(char(qGreen(cor))).append(char(qBlue(cor)));
  }
  for (std::size_t quadro = 0; quadro < Cores.size(); ++quadro) {
    gif.append(QByteArray::fromHex("21f90404" "0a00" "0000"));  // 100 ms, no transparency
    gif.append(',');
    curto(0);
    curto(0);
    curto(Largura);
    curto(Altura);
    gif.append('\0');
    QByteArray dados;
    quint32 acumulado = 0;
    int bits = 0;
    auto codigo = [&](quint32 c) {
      acumulado |= c << bits;
      for (bits += 3; bits >= 8; bits -= 8, acumulado >>= 8) dados.append(char(acumulado & 0xFF));
    };
    for (int i = 0; i < Largura * Altura; ++i) {
      codigo(4);  // clear
      codigo(quint32(quadro));
    }
    codigo(5);  // end of information
    if (bits > 0) dados.append(char(acumulado & 0xFF));
    gif.append('\2');  // minimum code size
    for (qsizetype i = 0; i < dados.size(); i += 255) {
      const QByteArray bloco = dados.mid(i, 255);
      gif.append(char(bloco.size())).append(bloco);
    }
    gif.append('\0');
  }
  return gif.append(';');
}

// Jpeg with an EXIF segment that gives the orientation tag (1 as stored, 3 turned 180 degrees,
// 6 to be turned 90 degrees clockwise, 8 counter-clockwise).
inline QByteArray ComOrientacaoExif(const QByteArray& Jpeg, quint16 Orientacao) {
  QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100000000" "00000000");
  qToBigEndian<quint16>(Orientacao, tiff.data() + 18);
  const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segmento = QByteArray::fromHex("ffe10000") + exif;
  qToBigEndian<quint16>(quint16(exif.size() + 2), segmento.data() + 2);
  return Jpeg.left(2) + segmento + Jpeg.mid(2);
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
