// Writes the benchmark corpus: log-like CRLF text files in Windows-1252 and
// UTF-16 LE, the search word "Zorvan" placed on chosen lines in mixed case,
// single files from 50 MB to 2 GB and a tree of 20,000 files.
// The same seed always gives the same bytes.
//
//   tq_corpus_gen OUTDIR [SEED] [SCALE]
//
// SCALE multiplies every size (0.01 gives a corpus for profiling runs).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t bound) { return std::uint32_t(next() % bound); }
    bool chance(std::uint32_t perTenThousand) { return below(10000) < perTenThousand; }
    template <class T, std::size_t N> const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

private:
    std::uint64_t m_state;
};

// Windows-1252 pieces (accented letters, euro sign, guillemets, en dash).
constexpr std::array<std::string_view, 4> Levels = {"INFO ", "WARN ", "ERROR", "DEBUG"};
constexpr std::array<std::string_view, 8> Components = {
    "http.server", "db.pool",           "auth",      "cache.l2", "scheduler",
    "mail.out",    "billing.\xE9t\xE9", "export.csv"};
constexpr std::array<std::string_view, 12> Phrases = {"request completed",
                                                      "connection opened to replica",
                                                      "retrying after timeout",
                                                      "user session refreshed",
                                                      "invoice total \x80 1.249,50 booked",
                                                      "\xABnightly\xBB job started \x96 batch",
                                                      "caf\xE9 order queued for na\xEFve client",
                                                      "\xDC"
                                                      "bertragung abgeschlossen, Gr\xF6\xDF"
                                                      "e ok",
                                                      "se\xF1or account locked after failed logins",
                                                      "fa\xE7"
                                                      "ade cache rebuilt",
                                                      "slow query on table orders",
                                                      "checksum verified for archive"};
constexpr std::array<std::string_view, 5> WordForms = {"Zorvan", "Zorvan", "Zorvan", "zorvan",
                                                       "ZORVAN"};

void appendNumber(std::string& out, std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llu", digits, static_cast<unsigned long long>(value));
    out += text;
}

// One log line without its line break; the word goes in when asked.
void appendLogLine(std::string& out, Random& random, std::uint64_t lineNumber, bool withWord) {
    const std::uint64_t seconds = 1'700'000'000ull / 1000 + lineNumber / 40;
    out += "2024-";
    appendNumber(out, 1 + seconds / 2'592'000 % 12, 2);
    out += '-';
    appendNumber(out, 1 + seconds / 86'400 % 28, 2);
    out += ' ';
    appendNumber(out, seconds / 3600 % 24, 2);
    out += ':';
    appendNumber(out, seconds / 60 % 60, 2);
    out += ':';
    appendNumber(out, seconds % 60, 2);
    out += '.';
    appendNumber(out, random.below(1000), 3);
    out += " [";
    out += random.pick(Levels);
    out += "] ";
    out += random.pick(Components);
    out += " worker-";
    appendNumber(out, random.below(16), 2);
    out += ": ";
    const bool wordFirst = withWord && random.chance(3000);
    if (wordFirst) {
        out += random.pick(WordForms);
        out += ' ';
    }
    out += random.pick(Phrases);
    out += " id=";
    appendNumber(out, random.next() % 100'000'000, 8);
    if (withWord && !wordFirst) {
        out += random.chance(5000) ? " by " : " peer=";
        out += random.pick(WordForms);
        if (random.chance(4000))
            out += "-gateway";
    }
    out += " in ";
    appendNumber(out, random.below(5000), 1);
    out += " ms";
}

class Output {
public:
    explicit Output(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {
        if (!m_file) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    ~Output() {
        flush();
        std::fclose(m_file);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string& buffer() { return m_buffer; }
    void flushIfFull() {
        if (m_buffer.size() >= (std::size_t(8) << 20))
            flush();
    }
    void flush() {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            std::perror("write");
            std::exit(1);
        }
        m_buffer.clear();
    }

private:
    std::FILE* m_file;
    std::string m_buffer;
};

// A Windows-1252 log of about `bytes` bytes. Word lines: either a share of
// every line (per ten thousand) or a fixed number spread over the file.
void writeLog(const std::string& path, std::uint64_t bytes, std::uint64_t seed,
              std::uint32_t wordPerTenThousand, std::uint32_t wordLineCount) {
    Random random(seed);
    Output output(path);
    std::string& out = output.buffer();
    const std::uint64_t approxLines = bytes / 110;
    const std::uint64_t wordEvery =
        wordLineCount ? std::max<std::uint64_t>(1, approxLines / wordLineCount) : 0;
    std::uint64_t written = 0;
    std::uint32_t wordLines = 0;
    for (std::uint64_t line = 0; written < bytes; ++line) {
        const std::size_t before = out.size();
        bool withWord = false;
        if (wordLineCount)
            withWord = wordLines < wordLineCount && line % wordEvery == wordEvery / 2;
        else
            withWord = random.chance(wordPerTenThousand);
        wordLines += withWord;
        if (!withWord && random.chance(150)) {
            // An empty line now and then, as logs have between sections.
        } else {
            appendLogLine(out, random, line, withWord);
        }
        out += "\r\n";
        written += out.size() - before;
        output.flushIfFull();
    }
}

void appendUtf16(std::string& out, std::u16string_view text) {
    for (const char16_t unit : text) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
}

void appendAscii16(std::string& out, std::string_view text) {
    for (const char c : text) {
        out += c;
        out += '\0';
    }
}

// A UTF-16 LE journal with its mark: Latin, Cyrillic, Greek and CJK text,
// the word on about 3 % of lines.
void writeUtf16(const std::string& path, std::uint64_t bytes, std::uint64_t seed) {
    static constexpr std::array<std::u16string_view, 8> Phrases16 = {
        u"отчёт сформирован без ошибок",  u"σύνδεση με τον διακομιστή ολοκληρώθηκε",
        u"バックアップが完了しました",    u"Prüfsumme für Archiv bestätigt",
        u"очередь сообщений переполнена", u"χρήστης αποσυνδέθηκε",
        u"ファイルを同期しています",      u"naïve façade rebuilt – ok"};
    static constexpr std::array<std::u16string_view, 4> Words16 = {u"Zorvan", u"Zorvan", u"zorvan",
                                                                   u"ZORVAN"};
    Random random(seed);
    Output output(path);
    std::string& out = output.buffer();
    out += "\xFF\xFE";
    std::string scratch;
    std::uint64_t written = 2;
    for (std::uint64_t line = 0; written < bytes; ++line) {
        const std::size_t before = out.size();
        scratch.clear();
        appendNumber(scratch, line, 9);
        scratch += " | ";
        appendAscii16(out, scratch);
        if (random.chance(300)) {
            appendUtf16(out, random.pick(Words16));
            out += ' ';
            out += '\0';
        }
        appendUtf16(out, random.pick(Phrases16));
        out += ' ';
        out += '\0';
        appendUtf16(out, random.pick(Phrases16));
        appendAscii16(out, "\r\n");
        written += out.size() - before;
        output.flushIfFull();
    }
}

// A tree of log files in folders, as a project's or a server's logs lie: the
// word on about 3 % of lines, the files of different sizes around the mean.
void writeTree(const std::string& root, int files, int folders, std::uint64_t bytes,
               std::uint64_t seed) {
    Random random(seed);
    const std::uint64_t mean = bytes / std::uint64_t(std::max(files, 1));
    for (int index = 0; index < files; ++index) {
        const int folder = index % folders;
        // Two levels: a few top folders, each with its share of the others.
        const std::string path =
            root + "/area" + std::to_string(folder % 10) + "/part" + std::to_string(folder) + "/";
        std::filesystem::create_directories(path);
        const std::uint64_t size = mean / 2 + random.below(std::uint32_t(mean));
        writeLog(path + "log" + std::to_string(index) + ".txt", size, seed + 1000 + index, 300, 0);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [SEED] [SCALE]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240611;
    const double scale = argc > 3 ? std::strtod(argv[3], nullptr) : 1.0;
    constexpr std::uint64_t MB = 1'000'000;
    const auto size = [&](std::uint64_t megabytes) {
        return std::uint64_t(double(megabytes * MB) * scale);
    };
    writeLog(folder + "/log-3pct.txt", size(200), seed, 300, 0);
    writeLog(folder + "/log-100.txt", size(200), seed + 1, 0, 100);
    writeUtf16(folder + "/journal-utf16.txt", size(50), seed + 2);
    writeLog(folder + "/log-50.txt", size(50), seed + 3, 300, 0);
    writeTree(folder + "/tree", std::max(1, int(20000 * scale)), std::max(1, int(500 * scale)),
              size(247), seed + 4);
    writeLog(folder + "/log-2g.txt", size(2000), seed + 5, 300, 0);
    return 0;
}
