// velmora_vcd_wrap INPUT OUTPUT.dat
//
// Writes INPUT as a video-CD image: a 44-byte RIFF/CDXA header, then 2352-byte mode-2
// sectors, each a 12-byte sync pattern, a 4-byte address, an 8-byte subheader, 2324
// bytes of the stream (the last sector padded with zeros) and 4 bytes of error code
// (left zero: nothing here checks it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kSectorData = 2324;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<uint8_t>(*p));
}

uint8_t Bcd(unsigned value) { return static_cast<uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmora_vcd_wrap INPUT OUTPUT.dat\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "velmora_vcd_wrap: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
  const size_t sectors = (stream.size() + kSectorData - 1) / kSectorData;
  const uint32_t dataBytes = static_cast<uint32_t>(sectors * 2352);

  std::vector<uint8_t> out;
  PutText(out, "RIFF");
  Put32(out, 36 + dataBytes);
  PutText(out, "CDXA");
  PutText(out, "fmt ");
  Put32(out, 16);
  for (int i = 0; i < 16; ++i) out.push_back(0);  // XA file attributes, unused here
  PutText(out, "data");
  Put32(out, dataBytes);

  for (size_t s = 0; s < sectors; ++s) {
    out.push_back(0x00);
    for (int i = 0; i < 10; ++i) out.push_back(0xFF);
    out.push_back(0x00);
    const unsigned address = static_cast<unsigned>(s) + 150;  // two seconds of lead-in
    out.push_back(Bcd(address / 75 / 60));
    out.push_back(Bcd(address / 75 % 60));
    out.push_back(Bcd(address % 75));
    out.push_back(0x02);                              // mode 2
    const uint8_t subheader[4] = {1, 1, 0x62, 0x0F};  // file, channel, form 2 video, coding
    for (int copy = 0; copy < 2; ++copy) out.insert(out.end(), subheader, subheader + 4);
    const size_t begin = s * kSectorData;
    const size_t end = std::min(stream.size(), begin + kSectorData);
    out.insert(out.end(), stream.begin() + static_cast<ptrdiff_t>(begin),
               stream.begin() + static_cast<ptrdiff_t>(end));
    out.resize(out.size() + (kSectorData - (end - begin)), 0);
    for (int i = 0; i < 4; ++i) out.push_back(0);
  }

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "velmora_vcd_wrap: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
