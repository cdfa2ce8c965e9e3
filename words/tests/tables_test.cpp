// The string tables as built into the program: the invariants every table keeps,
// and the texts that the window shows.
#include "words/src/lib/tables.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "words/src/lib/language.h"

namespace words {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// The members in their order, duplicates kept.
Members members_of(std::string_view app, std::string_view lang) {
  // A missing table is reported and treated as having no members, so the callers' comparisons fail
  // instead of crashing.
  auto table = embedded_table(app, lang);
  if (!table) {
    ADD_FAILURE() << "no table " << app << "/" << lang;
    return {};
  }
  // The reader is stepped member by member instead of parsing into a map, so order and repeated
  // keys survive for the layout and duplicate checks.
  Members members;
  json::Reader reader(*table);
  // Each failed reader step is recorded as a failure naming the table. Returning whether it
  // succeeded lets a malformed table stop the loop while keeping the members read so far.
  auto check = [&](const auto& step) {
    if (!step) ADD_FAILURE() << app << "/" << lang << ": " << step.error();
    return step.has_value();
  };
  if (!check(reader.begin_object())) return {};
  while (true) {
    auto key = reader.next_key();
    // next_key succeeds with an empty optional at the end of the object, which ends the loop.
    if (!check(key) || !*key) break;
    auto value = reader.string();
    if (!check(value)) break;
    members.emplace_back(std::move(**key), std::move(*value));
  }
  // finish is checked after the loop so trailing content after the object also fails.
  check(reader.finish());
  return members;
}

// Placeholders as a multiset; "%%" is a literal percent sign.
std::map<std::string, int> placeholders(std::string_view text) {
  // Every recognised form is counted under its own name. Any other '%' is counted as "other: "
  // plus up to four characters, so an unsupported specifier must match between key and translation
  // too. For example, "%1$@ left of %2$@" gives {%1$@:1, %2$@:1}, and "below %d%%" gives {%d:1}.
  std::map<std::string, int> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text.substr(i, 2) == "%%") {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Positional forms are tried before the bare ones, so "%1$@" is not read as an unknown "%1".
    for (std::string_view form : {"%1$@", "%2$@", "%1$d", "%2$d", "%@", "%d"}) {
      if (text.substr(i, form.size()) == form) {
        length = form.size();
        break;
      }
    }
    ++found[length ? std::string(text.substr(i, length)) : "other: " + std::string(text.substr(i, 4))];
    // Jumps past the rest of a matched form. For an unknown one, only the '%' itself is passed.
    if (length) i += length - 1;
  }
  return found;
}

struct App {
  const char* name;
  std::size_t keys;
};

// Expected key counts of the English tables. words_test loads the same counts through load_words.
const App kApps[] = {{"pell", 299}, {"splat", 112}};

// English is the reference: no key repeats, and every value equals its key. Every language in
// kLanguages, English included, must have exactly the English keys, no empty value, and the same
// placeholder multiset as the key. A translation may move placeholders but not drop, add or change
// them.
TEST(EmbeddedTables, EveryAppHasTheSameKeysInAllTenLanguages) {
  for (const App& app : kApps) {
    const Members english = members_of(app.name, "en");
    std::map<std::string, std::string> english_texts(english.begin(), english.end());
    EXPECT_EQ(english.size(), app.keys) << app.name;
    EXPECT_EQ(english_texts.size(), english.size()) << app.name << ": a key repeats";
    for (const auto& [key, value] : english) EXPECT_EQ(value, key) << app.name;

    for (std::string_view lang : kLanguages) {
      if (!embedded_table(app.name, lang)) {
        ADD_FAILURE() << "no table " << app.name << "/" << lang;
        continue;
      }
      const Members members = members_of(app.name, lang);
      std::map<std::string, std::string> texts(members.begin(), members.end());
      EXPECT_EQ(members.size(), texts.size()) << app.name << "/" << lang << ": a key repeats";
      for (const auto& [key, value] : texts) {
        EXPECT_TRUE(english_texts.contains(key)) << app.name << "/" << lang << " has an extra key: " << key;
        EXPECT_FALSE(value.empty()) << app.name << "/" << lang << ": " << key;
        EXPECT_EQ(placeholders(value), placeholders(key))
            << app.name << "/" << lang << ": " << key << " -> " << value;
      }
      for (const auto& [key, value] : english_texts) {
        EXPECT_TRUE(texts.contains(key)) << app.name << "/" << lang << " lacks: " << key;
      }
    }
  }
}

// Because no backslash may appear, every key and value is stored literally. The table can then be
// rebuilt from the parsed members by plain concatenation: "{", each member on its own CRLF line
// indented two spaces with commas between, then "}" and a final CRLF. Any other spacing, line
// ending or order fails.
TEST(EmbeddedTables, LayoutIsOneMemberPerCrlfLineWithoutEscapes) {
  for (const App& app : kApps) {
    for (std::string_view lang : kLanguages) {
      const auto table = embedded_table(app.name, lang);
      if (!table) {
        ADD_FAILURE() << "no table " << app.name << "/" << lang;
        continue;
      }
      EXPECT_EQ(table->find('\\'), std::string_view::npos) << app.name << "/" << lang;
      std::string expected = "{\r\n";
      const Members members = members_of(app.name, lang);
      for (std::size_t i = 0; i < members.size(); ++i) {
        expected += "  \"" + members[i].first + "\": \"" + members[i].second + "\"";
        expected += i + 1 < members.size() ? ",\r\n" : "\r\n";
      }
      expected += "}\r\n";
      EXPECT_TRUE(*table == expected) << app.name << "/" << lang << " is not laid out one member per line";
    }
  }
}

// The languages of the translations: every one but English, in their order.
std::vector<std::string_view> translated_languages() {
  // The order follows kLanguages, and each Translation's texts are indexed by it.
  std::vector<std::string_view> languages;
  for (std::string_view lang : kLanguages) {
    if (lang != kEnglish) languages.push_back(lang);
  }
  return languages;
}

// One text per language apart from English, in translated_languages() order.
struct Translation {
  const char* key;
  // In the order of translated_languages().
  std::array<const char*, kLanguages.size() - 1> texts;
};

// Comparison is byte for byte, so typographic apostrophes, ellipsis characters, full-width
// punctuation and spacing in these rows must match the tables exactly.
const Translation kShownTranslations[] = {
    {"Shortcut",
     {"Kurzbefehl", "Atajo", "Raccourci", "Scorciatoia", "ショートカット", "단축키", "Atalho", "快捷键",
      "快速鍵"}},
    {"Hold or tap",
     {"Halten oder tippen", "Mantener o pulsar", "Maintenir ou appuyer", "Tieni premuto o premi",
      "長押しまたは1回押す", "길게 누르기 또는 한 번 누르기", "Segurar ou tocar", "按住或按一下",
      "按住或按一下"}},
    {"Confirm before cancelling",
     {"Vor dem Abbrechen bestätigen", "Confirmar antes de cancelar", "Confirmer avant d’annuler",
      "Conferma prima di annullare", "キャンセル前に確認する", "취소하기 전에 확인",
      "Confirmar antes de cancelar", "取消前先确认", "取消前先確認"}},
    {"Press Return after typing",
     {"Nach dem Tippen ↩ drücken", "Pulsar Retorno después de escribir",
      "Appuyer sur Retour après l’écriture", "Premi A capo dopo la scrittura", "入力後にReturnキーを押す",
      "입력 후 Return 키 누르기", "Pressionar Return após digitar", "输入后按下 Return 键",
      "輸入後按下 Return 鍵"}},
    {"Microphone",
     {"Mikrofon", "Micrófono", "Micro", "Microfono", "マイク", "마이크", "Microfone", "麦克风", "麥克風"}},
    {"Check for Updates",
     {"Nach Updates suchen", "Buscar actualizaciones", "Rechercher les mises à jour",
      "Verifica aggiornamenti", "アップデートを確認", "업데이트 확인", "Buscar Atualizações", "检查更新",
      "檢查更新項目"}},
    {"COPIED",
     {"KOPIERT", "COPIADO", "COPIÉ", "COPIATO", "コピーしました", "복사됨", "COPIADO", "已拷贝", "已拷貝"}},
    {"Waking the voice model…",
     {"Sprachmodell wird geweckt …", "Despertando el modelo de voz…", "Réveil du modèle vocal…",
      "Risveglio del modello vocale…", "音声モデルを起動中…", "음성 모델을 깨우는 중…",
      "Acordando o modelo de voz…", "正在唤醒语音模型…", "正在喚醒語音模型⋯"}},
    {"Plug one in, or pick one in Settings",
     {"Schließ eins an oder wähl eins in den Einstellungen", "Conecta uno o elige uno en Ajustes",
      "Branchez-en un, ou choisissez-en un dans les réglages", "Collegane uno o sceglilo nelle Impostazioni",
      "マイクを接続するか、設定で選んでください", "마이크를 연결하거나 설정에서 선택하세요",
      "Conecte um ou escolha um nos Ajustes", "请接上麦克风，或在设置中选择一个",
      "請接上麥克風，或在設定中選擇一個"}},
    {"Hi, I'm Pell",
     {"Hallo, ich bin Pell", "Hola, soy Pell", "Salut, c’est Pell", "Ciao, sono Pell", "こんにちは、Pellです",
      "안녕하세요, Pell입니다", "Oi, eu sou o Pell", "你好，我是 Pell", "嗨，我是 Pell"}},
    {"Talk. It types.",
     {"Sprich. Pell tippt.", "Habla. Se escribe.", "Parlez. Ça s’écrit.", "Parla. Pell scrive.",
      "話せば、文字になる。", "말하세요. 입력됩니다.", "Fale. O Pell digita.", "开口说，它来打字。",
      "開口說，它來打字。"}},
    {"Voice model",
     {"Sprachmodell", "Modelo de voz", "Modèle vocal", "Modello vocale", "音声モデル", "음성 모델",
      "Modelo de voz", "语音模型", "語音模型"}},
    {"Try it",
     {"Probier es aus", "Pruébalo", "Essayez", "Provalo", "試してみましょう", "사용해 보기", "Experimente",
      "试一试", "試試看"}},
    {"Hold %@ to talk, or tap it to start and stop",
     {"Halte %@ zum Sprechen, oder tipp einmal zum Starten und Stoppen",
      "Mantén %@ para hablar, o púlsala una vez para empezar y parar",
      "Maintenez %@ pour parler, ou appuyez une fois pour démarrer puis arrêter",
      "Tieni premuto %@ per parlare, o premilo una volta per avviare e fermare",
      "%@を押したまま話すか、1回押して開始・もう1回で停止",
      "%@ 키를 누른 채 말하거나, 한 번 눌러 시작하고 다시 눌러 멈추세요",
      "Segure %@ para falar, ou toque uma vez para começar e parar",
      "按住 %@ 说话，或按一下开始、再按一下停止", "按住 %@ 說話，或按一下開始、再按一下停止"}},
    {"The download stopped. Check your connection.",
     {"Der Download wurde unterbrochen. Prüf deine Verbindung.", "La descarga se detuvo. Revisa tu conexión.",
      "Le téléchargement s’est arrêté. Vérifiez votre connexion.",
      "Il download si è interrotto. Controlla la connessione.",
      "ダウンロードが止まりました。接続を確認してください。", "다운로드가 중단되었습니다. 연결을 확인하세요.",
      "O download parou. Verifique sua conexão.", "下载已中断。请检查网络连接。",
      "下載已中斷。請檢查網路連線。"}},
};

TEST(EmbeddedTables, ShownTextsHaveTheirTranslations) {
  const std::vector<std::string_view> languages = translated_languages();
  // l indexes both languages and each row's texts, which is why both must share
  // translated_languages() order.
  for (std::size_t l = 0; l < languages.size(); ++l) {
    if (!embedded_table("pell", languages[l])) {
      ADD_FAILURE() << "no table pell/" << languages[l];
      continue;
    }
    const Members members = members_of("pell", languages[l]);
    const std::map<std::string, std::string> texts(members.begin(), members.end());
    for (const Translation& translation : kShownTranslations) {
      auto found = texts.find(translation.key);
      if (found == texts.end()) {
        ADD_FAILURE() << languages[l] << " lacks " << translation.key;
        continue;
      }
      // Only the listed keys are checked. Other texts in a table may change without failing this
      // test.
      EXPECT_EQ(found->second, translation.texts[l]) << languages[l] << ": " << translation.key;
    }
  }
}

TEST(EmbeddedTables, SomeShownTextsAreInNoTable) {
  const char* absent[] = {
      "Pell is not running",
      "Hold to talk",
      "Tap to start and stop",
      "Paragraphs",
      "Keep history",
      "Mute sounds",
      "Indicator",
      "System default",
      "Settings",
      "History",
      "Search",
      "No dictations yet",
      "Ready, offline.",
      "Downloading voice model…",
      "Starting keyboard watcher…",
      "Hold a key, say what you want to write, let go: your words land where your cursor is.",
      "You're all set!",
      "Done",
      "Later"};
  // The count is asserted so that dropping an entry from the list cannot pass unnoticed.
  EXPECT_EQ(std::size(absent), 19u);
  for (std::string_view lang : kLanguages) {
    const Members members = members_of("pell", lang);
    const std::map<std::string, std::string> texts(members.begin(), members.end());
    // These keys are in no language, not even English, so translate shows them as their keys
    // everywhere.
    for (const char* key : absent) EXPECT_FALSE(texts.contains(key)) << lang << ": " << key;
  }
}

TEST(EmbeddedTables, NameTheConfiguredProductHost) {
  // PELL_PRODUCT_HOST is set at build time. When it is anything other than pell.example.com, no
  // table may still contain that literal.
  const std::string host = PELL_PRODUCT_HOST;
  for (const App& app : kApps) {
    for (std::string_view lang : kLanguages) {
      const auto table = embedded_table(app.name, lang);
      if (table && host != "pell.example.com") {
        EXPECT_EQ(table->find("pell.example.com"), std::string_view::npos) << app.name << "/" << lang;
      }
    }
  }
  const Members members = members_of("pell", "en");
  const std::map<std::string, std::string> texts(members.begin(), members.end());
  // The English keys that name the host must be built from the configured value.
  EXPECT_TRUE(texts.contains("Get Pell %@ at " + host));
  EXPECT_TRUE(texts.contains("no answer from " + host + ", try again later"));
}

// Lookup is exact and case-sensitive on both app and code, with no fallback at this layer. Falling
// back to English is left to load_words.
TEST(EmbeddedTables, ChosenByTheExactAppAndCode) {
  EXPECT_TRUE(embedded_table("pell", "zh-Hant").has_value());
  EXPECT_TRUE(embedded_table("splat", "ko").has_value());
  EXPECT_FALSE(embedded_table("Pell", "en").has_value());
  EXPECT_FALSE(embedded_table("pell", "EN").has_value());
  EXPECT_FALSE(embedded_table("pell", "zh-hant").has_value());
  EXPECT_FALSE(embedded_table("", "en").has_value());
}

}  // namespace
}  // namespace words
