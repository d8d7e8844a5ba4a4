// Writes realistic DiChat histories for benchmarks: five leading lines, then messages of a
// marker line, a header line "#<nick>  DD.MM.YYYY HH:MM:SS :" and one to three lines of
// Cyrillic and Latin text in CP1251, CR LF line ends.
//
//   make_histories FOLDER COUNT BYTES [SEED]   COUNT files D[i]Chat_hist_NNNNN.txt of about
//                                              BYTES each; another SEED, other messages
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

const char* const kWords[] = {"\xEF\xF0\xE8\xE2\xE5\xF2",      // привет
                              "\xEA\xE0\xEA",                  // как
                              "\xE4\xE5\xEB\xE0",              // дела
                              "\xF5\xEE\xF0\xEE\xF8\xEE",      // хорошо
                              "\xF1\xEF\xE0\xF1\xE8\xE1\xEE",  // спасибо
                              "\xE7\xE0\xE2\xF2\xF0\xE0",      // завтра
                              "\xE2\xF1\xF2\xF0\xE5\xF7\xE0",  // встреча
                              "\xF0\xE0\xE1\xEE\xF2\xE0",      // работа
                              "hello",
                              "see",
                              "you",
                              "later",
                              "ok",
                              "meeting",
                              "news",
                              ":)"};
const char* const kNicks[] = {"Fox", "\xCB\xE8\xF1\xE0" /* Лиса */, "Red Owl", "tamrisk"};

std::string History(std::mt19937& random, std::size_t bytes) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = "DiChat history\r\nContact\r\nUIN 123456789\r\n\r\n==========\r\n";
  char header[96];
  while (text.size() < bytes) {
    text += pick(2) ? "--->>>---\r\n" : "---<<<---\r\n";
    std::snprintf(header, sizeof header, "#%s  %02d.%02d.%04d %02d:%02d:%02d :\r\n",
                  kNicks[pick(4)], 1 + pick(28), 1 + pick(12), 2003 + pick(7), pick(24), pick(60),
                  pick(60));
    text += header;
    for (int line = 0, lines = 1 + pick(3); line < lines; ++line) {
      for (int word = 0, words = 2 + pick(11); word < words; ++word) {
        text += word ? " " : "";
        text += kWords[pick(16)];
      }
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_histories FOLDER COUNT BYTES [SEED]\n");
    return 2;
  }
  const long count = std::atol(argv[2]);
  const auto bytes = static_cast<std::size_t>(std::atoll(argv[3]));
  std::mt19937 random(argc == 5 ? static_cast<unsigned>(std::atol(argv[4])) : 20071224u);
  for (long i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/D[i]Chat_hist_%05ld.txt", i);
    std::string path = std::string(argv[1]) + name;
    std::string text = History(random, bytes);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
      std::fprintf(stderr, "make_histories: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
