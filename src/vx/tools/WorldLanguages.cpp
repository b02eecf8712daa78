// The world-language tables: ISO 639-1 codes with English names, built
// during static initialisation and kept until the process ends.

#include "vx/tools/GSettings.h"

namespace vx::qt {

namespace {

// Plain pointers to string literals, so both tables can be constexpr arrays.
struct Language {
    const char* code;
    const char* name;
};

// Every two-letter code, the withdrawn "bh" and "sh" included.
constexpr Language kAll[] = {
    {"aa", "Afar"}, {"ab", "Abkhazian"}, {"ae", "Avestan"}, {"af", "Afrikaans"}, {"ak", "Akan"},
    {"am", "Amharic"}, {"an", "Aragonese"}, {"ar", "Arabic"}, {"as", "Assamese"}, {"av", "Avaric"},
    {"ay", "Aymara"}, {"az", "Azerbaijani"}, {"ba", "Bashkir"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bh", "Bihari"}, {"bi", "Bislama"}, {"bm", "Bambara"}, {"bn", "Bengali"}, {"bo", "Tibetan"},
    {"br", "Breton"}, {"bs", "Bosnian"}, {"ca", "Catalan"}, {"ce", "Chechen"}, {"ch", "Chamorro"},
    {"co", "Corsican"}, {"cr", "Cree"}, {"cs", "Czech"}, {"cu", "Church Slavic"}, {"cv", "Chuvash"},
    {"cy", "Welsh"}, {"da", "Danish"}, {"de", "German"}, {"dv", "Divehi"}, {"dz", "Dzongkha"},
    {"ee", "Ewe"}, {"el", "Greek"}, {"en", "English"}, {"eo", "Esperanto"}, {"es", "Spanish"},
    {"et", "Estonian"}, {"eu", "Basque"}, {"fa", "Persian"}, {"ff", "Fulah"}, {"fi", "Finnish"},
    {"fj", "Fijian"}, {"fo", "Faroese"}, {"fr", "French"}, {"fy", "Western Frisian"}, {"ga", "Irish"},
    {"gd", "Scottish Gaelic"}, {"gl", "Galician"}, {"gn", "Guarani"}, {"gu", "Gujarati"}, {"gv", "Manx"},
    {"ha", "Hausa"}, {"he", "Hebrew"}, {"hi", "Hindi"}, {"ho", "Hiri Motu"}, {"hr", "Croatian"},
    {"ht", "Haitian"}, {"hu", "Hungarian"}, {"hy", "Armenian"}, {"hz", "Herero"}, {"ia", "Interlingua"},
    {"id", "Indonesian"}, {"ie", "Interlingue"}, {"ig", "Igbo"}, {"ii", "Sichuan Yi"}, {"ik", "Inupiaq"},
    {"io", "Ido"}, {"is", "Icelandic"}, {"it", "Italian"}, {"iu", "Inuktitut"}, {"ja", "Japanese"},
    {"jv", "Javanese"}, {"ka", "Georgian"}, {"kg", "Kongo"}, {"ki", "Kikuyu"}, {"kj", "Kuanyama"},
    {"kk", "Kazakh"}, {"kl", "Kalaallisut"}, {"km", "Khmer"}, {"kn", "Kannada"}, {"ko", "Korean"},
    {"kr", "Kanuri"}, {"ks", "Kashmiri"}, {"ku", "Kurdish"}, {"kv", "Komi"}, {"kw", "Cornish"},
    {"ky", "Kirghiz"}, {"la", "Latin"}, {"lb", "Luxembourgish"}, {"lg", "Ganda"}, {"li", "Limburgish"},
    {"ln", "Lingala"}, {"lo", "Lao"}, {"lt", "Lithuanian"}, {"lu", "Luba-Katanga"}, {"lv", "Latvian"},
    {"mg", "Malagasy"}, {"mh", "Marshallese"}, {"mi", "Maori"}, {"mk", "Macedonian"}, {"ml", "Malayalam"},
    {"mn", "Mongolian"}, {"mr", "Marathi"}, {"ms", "Malay"}, {"mt", "Maltese"}, {"my", "Burmese"},
    {"na", "Nauru"}, {"nb", "Norwegian Bokmal"}, {"nd", "North Ndebele"}, {"ne", "Nepali"}, {"ng", "Ndonga"},
    {"nl", "Dutch"}, {"nn", "Norwegian Nynorsk"}, {"no", "Norwegian"}, {"nr", "South Ndebele"}, {"nv", "Navajo"},
    {"ny", "Chichewa"}, {"oc", "Occitan"}, {"oj", "Ojibwa"}, {"om", "Oromo"}, {"or", "Oriya"},
    {"os", "Ossetian"}, {"pa", "Punjabi"}, {"pi", "Pali"}, {"pl", "Polish"}, {"ps", "Pashto"},
    {"pt", "Portuguese"}, {"qu", "Quechua"}, {"rm", "Romansh"}, {"rn", "Rundi"}, {"ro", "Romanian"},
    {"ru", "Russian"}, {"rw", "Kinyarwanda"}, {"sa", "Sanskrit"}, {"sc", "Sardinian"}, {"sd", "Sindhi"},
    {"se", "Northern Sami"}, {"sg", "Sango"}, {"sh", "Serbo-Croatian"}, {"si", "Sinhala"}, {"sk", "Slovak"},
    {"sl", "Slovenian"}, {"sm", "Samoan"}, {"sn", "Shona"}, {"so", "Somali"}, {"sq", "Albanian"},
    {"sr", "Serbian"}, {"ss", "Swati"}, {"st", "Southern Sotho"}, {"su", "Sundanese"}, {"sv", "Swedish"},
    {"sw", "Swahili"}, {"ta", "Tamil"}, {"te", "Telugu"}, {"tg", "Tajik"}, {"th", "Thai"},
    {"ti", "Tigrinya"}, {"tk", "Turkmen"}, {"tl", "Tagalog"}, {"tn", "Tswana"}, {"to", "Tonga"},
    {"tr", "Turkish"}, {"ts", "Tsonga"}, {"tt", "Tatar"}, {"tw", "Twi"}, {"ty", "Tahitian"},
    {"ug", "Uighur"}, {"uk", "Ukrainian"}, {"ur", "Urdu"}, {"uz", "Uzbek"}, {"ve", "Venda"},
    {"vi", "Vietnamese"}, {"vo", "Volapük"}, {"wa", "Walloon"}, {"wo", "Wolof"}, {"xh", "Xhosa"},
    {"yi", "Yiddish"}, {"yo", "Yoruba"}, {"za", "Zhuang"}, {"zh", "Chinese"}, {"zu", "Zulu"},
};

// The order of a language selection.
constexpr Language kTop20[] = {
    {"en", "English"}, {"de", "German"},     {"zh", "Chinese"},    {"es", "Spanish"},    {"hi", "Hindi"},
    {"ar", "Arabic"},  {"bn", "Bengali"},    {"pt", "Portuguese"}, {"ru", "Russian"},    {"ja", "Japanese"},
    {"fr", "French"},  {"ms", "Malay"},      {"id", "Indonesian"}, {"it", "Italian"},    {"ko", "Korean"},
    {"tr", "Turkish"}, {"vi", "Vietnamese"}, {"pa", "Punjabi"},    {"ur", "Urdu"},       {"te", "Telugu"},
};

// std::map orders the entries by code, not by table order. With a duplicate code, emplace keeps
// the first entry.
template <std::size_t N>
LanguageMap to_map(const Language (&languages)[N]) {
    LanguageMap map;
    for (const Language& language : languages) {
        map.emplace(QString::fromUtf8(language.code), QString::fromUtf8(language.name));
    }
    return map;
}

}  // namespace

// Defined above worldLangBuilt, so in this unit's initialisation order the map exists before
// create_world_lang assigns to it.
LanguageMap mapLang;
// Filled during static initialisation. Code in other units that runs during their own static
// initialisation cannot count on this map or mapLang being built yet, because the order across
// units is unspecified.
LanguageMap mapLang20 = create_world_lang_20();

namespace {
// The comma expression runs create_world_lang during static initialisation and leaves a bool that
// nothing reads.
[[maybe_unused]] const bool worldLangBuilt = (create_world_lang(), true);
}  // namespace

// Assigns a whole new map, so a second call rebuilds the table instead of adding to it.
void create_world_lang() { mapLang = to_map(kAll); }

// Builds a new map on every call; mapLang20 keeps the copy made at start-up.
LanguageMap create_world_lang_20() { return to_map(kTop20); }

// A reference to the global, which lives until the process ends.
const LanguageMap& get_map_world_lang() { return mapLang; }

const LanguageMap& get_map_world_lang_20() { return mapLang20; }

// Keeps the selection order of kTop20 (en, de, zh, …), which the maps lose because they sort by
// code (ar, bn, de, …).
LanguageList create_vector_world_lang_20() {
    LanguageList list;
    for (const Language& language : kTop20) {
        list.append({QString::fromUtf8(language.code), QString::fromUtf8(language.name)});
    }
    return list;
}

}  // namespace vx::qt
