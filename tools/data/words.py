"""WORD.DIC: words of 2 to 4 GB2312 hanzi from jieba's dictionary, everyday
words first, each line "PINYIN WORD" with the toned pinyin of CC-CEDICT
written without spaces (xue2xi2 学习).

Which words: those CC-CEDICT has as a common word (an entry with lower-case
pinyin), whatever jieba's tag. A word CC-CEDICT knows only as a proper noun
(capitalised pinyin) is kept or not by what its definitions say it is, a "see
X[...]" pointer followed to X's own entry, with the country and language
names of Debian's iso-codes:
  - kept whatever its rank: a language, script or people (汉语, 中文, 回族),
    a festival (春节), a country (法国, 苏联), a continent (非洲), an ocean or
    sea (太平洋), a great river or landmark (长江, 黄河, 长城), a big city (a
    capital, a municipality, a sub-provincial city, a provincial capital,
    Hong Kong and Macao: 巴黎, 天津, 深圳, 长沙), a province (湖北), the
    internet, a religion (佛教), a month or weekday, "the West" (西方), a
    currency (日元), and a common word with a name in it (CC-CEDICT's pinyin
    starts in lower case: 抗日);
  - left out wherever it ranks: a person (a life span "(1898-1976)", an
    emperor or reign name, a surname or given name: 毛泽东, 康熙), a brand,
    company, website or team (百度, 微软), and the long tail of other places
    (county-level and prefecture-level cities, districts, counties, towns:
    石首, 荆州, 洪山区);
  - the rest (dynasties and periods, organisations, armies, regions, other
    rivers, mountains and lakes, other cities: 明代, 联合国, 东南亚, 纽约) only
    among the first PROPER_NOUN_BOUND words of the order below.
A proper noun on corrections.txt's "rare" list is left out too.

Order: by an everyday score, the geometric mean of the word's shares of two
word lists: jieba's frequencies (a large corpus with much classical and
novel text: 驸马, 尚书, 诏书 rank high) and the weights of rime-essay (an
input method's vocabulary of everyday words), so that a word must be common in
both to come first. For a proper noun jieba's share counts at most as much as
rime-essay's: jieba's corpus, much of it news, names places several times as
often as everyday text (天安门 190 times), and 罗马尼亚 or 天安门 would lead
马's or 天's suggestions. After all the everyday words, in the same order, come
the common words that are not everyday ones: a word whose senses CC-CEDICT
all marks (literary) or (classical) (幸甚); a word that is also a person or brand of the
same reading which jieba tags as a name, so that its count is the name's
(宝马 BMW, 马克 Mark); and the words of corrections.txt's "rare" list, which
the data cannot tell (马刺, the Spurs; 尚书).

Reading: of a word's common entries, the one with the most senses (a
cross-reference such as "variant of ..." is none), then the one with the most
neutral tones (东西 dong1xi5, 多少 duo1shao5), then the first; a few words take
the reading of the hand-made list tools/data/corrections.txt."""

import json
import os
import re
import subprocess

PINYIN_SYLLABLE = re.compile(r"^(?:[a-z]|u:)+[1-5]$")
MAX_LINE_BYTES = 79

ESSAY = "/usr/share/rime-data/essay.txt"
ISO_CODES = "/usr/share/iso-codes/json"

# The everyday score weighs jieba by this and rime-essay by the rest.
JIEBA_EXPONENT = 1.0 / 3

# A proper noun of no everyday kind (a dynasty, an organisation, a region, a
# mountain, another city) is kept when it is among this many first words of
# the order, of common and proper words alike: 纽约 (4007th), 联合国, 东南亚,
# 明代, 京剧, 西游记 (15614th), 鸦片战争 (22776th) and 567 in all; past it come
# ever more minor rivers, gates of Beijing, ministries of imperial China,
# gods and heroes of novels and foreign towns. At 10000 62 would be kept, at
# 20000 322, at 30000 854.
PROPER_NOUN_BOUND = 25000

# Definitions that are only a pointer to another entry.
CROSS_REFERENCE = re.compile(r"^(?:old |Taiwan |erhua |archaic |)(?:variant of|see |see also|"
                             r"also written|used in |abbr\. for|also pr\.)")

# jieba's tags of a person's name (nr, nrfg, nrt) and of other proper nouns
# (nz) and organisations (nt).
JIEBA_NAME_TAGS = ("nr", "nrfg", "nrt", "nz", "nt")

# A sense CC-CEDICT marks as of the written or classical language only.
LITERARY = re.compile(r"^\((?:literary|classical)\)|\((?:literary|classical)\)$")


def cedict_entries(text):
    """[(simplified, pinyin, [definitions])] from the text of the cc-cedict
    package's data/all.js, in the file's order."""
    data = json.loads(text[text.index("{"):text.rindex("}") + 1])
    entries = []
    for entry in data["all"]:
        definitions = entry[3]
        if isinstance(definitions, str):
            definitions = [definitions]
        entries.append((entry[1], entry[2], definitions))
    return entries


def syllables_of(pinyin, length):
    """The pinyin as a tuple of toned syllables, or None when it does not
    give one toned syllable a character."""
    syllables = tuple(pinyin.lower().replace("v", "u:").split())
    if len(syllables) != length or not all(PINYIN_SYLLABLE.match(s) for s in syllables):
        return None
    return syllables


def senses(definitions):
    return sum(1 for d in definitions if not CROSS_REFERENCE.match(d))


def word_readings(entries, corrected=None):
    """({word: syllables} of the common entries, {word: syllables} of the
    words known only as proper nouns). corrected: {word: syllables} that
    override the choice."""
    common, proper = {}, {}
    for index, (word, pinyin, definitions) in enumerate(entries):
        syllables = syllables_of(pinyin, len(word))
        if syllables is None:
            continue
        if pinyin == pinyin.lower():
            key = (-senses(definitions), -sum(s.endswith("5") for s in syllables), index)
            if word not in common or key < common[word][0]:
                common[word] = (key, syllables)
        elif word not in proper:
            proper[word] = syllables
    readings = {w: s for w, (_, s) in common.items()}
    for word, syllables in (corrected or {}).items():
        readings[word] = syllables
    proper = {w: s for w, s in proper.items() if w not in readings}
    return readings, proper


def essay_weights():
    """{simplified word: weight} of rime-essay (a traditional list): each word
    converted with OpenCC's t2s, the weights of words that become one summed."""
    words, weights = [], []
    with open(ESSAY, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 2 and parts[1].isdigit():
                words.append(parts[0])
                weights.append(int(parts[1]))
    out = subprocess.run(["opencc", "-c", "t2s"], input=("\n".join(words) + "\n").encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8").split("\n")
    if len(out) < len(words):
        raise RuntimeError("opencc returned %d lines for %d" % (len(out), len(words)))
    result = {}
    for simplified, weight in zip(out, weights):
        result[simplified] = result.get(simplified, 0) + weight
    return result


def everyday_scores(candidates, essay, names=()):
    """{word: score} for {word: jieba frequency}: the geometric mean of the
    word's share of jieba and of rime-essay (a word missing from the essay
    counts as weight 1). For the words of names, jieba's share counts at most
    as much as the essay's: jieba's corpus, much of it news, names places,
    countries and peoples several times as often as everyday text does
    (长江 42 times its share of rime-essay, 天安门 190 times)."""
    jieba_total = float(sum(candidates.values())) or 1.0
    essay_total = float(sum(essay.values())) or 1.0
    names = set(names)
    scores = {}
    for w, f in candidates.items():
        jieba_share = f / jieba_total
        essay_share = max(essay.get(w, 0), 1) / essay_total
        if w in names:
            jieba_share = min(jieba_share, essay_share)
        scores[w] = jieba_share ** JIEBA_EXPONENT * essay_share ** (1 - JIEBA_EXPONENT)
    return scores


# What a proper noun is, from its definitions.

# A pointer to another entry: "see 武漢市|武汉市[Wu3 han4 Shi4]", "abbr. for
# 北京大學|北京大学[...]": (simplified, pinyin).
_POINTER = (r"(?:see(?: also)?|abbr\. (?:for|of)|same as|also written|(?:old )?variant of)"
            r"\s+(?:[^\[\]\s|]+\|)?([^\[\]\s|]+)\[([^\]]+)\]")
POINTER = re.compile(r"\b" + _POINTER)
# A definition that is nothing but pointers.
POINTER_ONLY = re.compile(r"^(?:" + _POINTER + r"[ ,;.]*)+$")

# A life span right after a name: "Zhou Enlai (1898-1976)", "Hu Jintao
# (1942-)", "Confucius (551-479 BC)"; the name before it and the words after
# it up to the next "," or ";".
LIFE_SPAN = re.compile(r"^([^,;(]*)\((?:c\. ?|ca\. ?)?(?:\d{1,4}(?: ?BC| ?AD| ?CE)? ?[-–] ?(?:c\. ?)?"
                       r"\d{0,4}(?: ?BC| ?AD| ?CE)?|born \d{1,4}|-\d{1,4}(?: ?BC)?)\)([^,;]*)")
# What a span of years also follows: dynasties, states, periods and events
# ("Western Zhou (1027-771 BC)", "Red Army (1928-1937)").
NOT_A_PERSON = re.compile(r"\b(?:[Dd]ynast(?:y|ies)|[Pp]eriod|[Ee]ra|[Ww]ar|[Aa]rmy|[Kk]ingdoms?|"
                          r"[Rr]epublic|[Gg]overnment|[Pp]arty|[Rr]evolution|[Mm]ovement|[Ee]mpire|"
                          r"[Rr]ebellion|[Uu]prising|[Uu]nion|[Ss]tate|[Ll]eague|[Ee]xpedition|"
                          r"[Cc]ampaign|[Ii]ncident|[Rr]eform|[Cc]ouncil|[Cc]ongress|[Aa]ssembly|"
                          r"[Cc]ourt|[Tt]reaty|[Cc]apital|[Cc]ity|International|Forward|Germany|"
                          r"Curtain|[Bb]attle|[Cc]ontention|[Cc]ulture|[Cc]ommandery|[Ww]arlords)\b|"
                          r"^(?:the )?(?:Western|Eastern|Northern|Southern|Later|Former|Early|Late) [A-Z]")
# A name as a word, no one person: "Bush (name)", "(name) Ali".
A_NAME = re.compile(r"^(?:\((?:person |given |male |female )?name\) [\w .'-]+|"
                    r"[\w .'-]+ \((?:person |given |male |female )?name\))$")
# A person: a surname, a name the person went by, an emperor, a character of
# a novel.
PERSON = re.compile(r"\((?:person |given |family |male |female |Japanese |biblical )?(?:name|surname)\)|"
                    r"\bsurname\b|\b(?:reign (?:name|title)|era name|temple name|posthumous (?:name|title)|"
                    r"personal name|courtesy name|pen name|stage name|given name|art name|[Ee]mperor|"
                    r"[Ee]mpress|character (?:in|from)|protagonist|pet name|"
                    r"(?:poet|writer|novelist|painter|calligrapher|general|politician|philosopher|"
                    r"scientist|physicist|mathematician|composer|singer|actor|actress|player|king|"
                    r"queen|prince|princess|monk|statesman|warlord) (?:of|during|in|at|and|who|from))\b")
# A brand, company, website, team or bank.
BRAND = re.compile(r"\b(?:[Cc]ompany|[Cc]orporation|[Cc]orp|Inc|Ltd|[Bb]rand|trademark|web portal|"
                   r"Internet portal|[Ww]ebsite|web site|search engine|e-commerce|online (?:shopping|game|"
                   r"retailer|platform|service|media)|[Aa]irlines?|manufacturer|maker|car make|"
                   r"carmaker|automaker|(?<!red )conglomerate|[Ff]ootball [Cc]lub|[Ss]occer [Cc]lub|"
                   r"[Ff]ootball team|[Bb]asketball team|[Bb]aseball team|NBA team|F\.C\.|FC|[Tt]eam|"
                   r"(?:shop|store|supermarket|restaurant|hotel|electronics|retail|food) chain|retailer|"
                   r"supermarket|service provider|operating system|smartphone|"
                   r"video game|[A-Z]\w* Group|listed as \w+ on|online version|News Network|"
                   r"[Bb]ank of|Banking|(?<!Left )(?<!West )[A-Z][\w&]* Bank)\b")

# The everyday kinds, as CC-CEDICT words them: "English (language)", "Han
# ethnic group", "German person or people", "Spring Festival", "Pacific
# Ocean", "the West", "Buddhism", "Monday".
LANGUAGE = re.compile(r"^(?:the )?[A-Z][\w'-]*(?: [A-Z][\w'-]*)*(?: \(language\)| language\b| dialect\b)|"
                      r"^(?:[Ll]iterary |[Mm]odern |[Cc]lassical |[Ww]ritten |[Ss]poken )?Chinese\b.*"
                      r"\blanguage|\bromanization\b|\bphonetic alphabet\b|^[A-Z]\w* script\b")
PEOPLE = re.compile(r"\bethnic group\b|^(?:an? |the )?(?:ethnic )?[A-Z][\w'-]*(?: [A-Z][\w'-]*)*"
                    r"(?: \(person\)| (?:person|people|nation|citizen)s?\b)|"
                    r"^(?:Frenchman|Englishman|Spaniard|Arab|Dane|Swede|Finn|Pole|Turk|Scot|Briton|"
                    r"Dutchman|Irishman|Welshman)\b|\boverseas Chinese\b")
FESTIVAL = re.compile(r"\b(?:[Ff]estival|New Year|Christmas|Easter|Thanksgiving|Valentine|National Day|"
                      r"Labou?r Day|Halloween|Ramadan|Tomb Sweeping|Children's Day|Women's Day|"
                      r"Mother's Day|Father's Day|Teachers' Day)\b")
NOT_A_FESTIVAL = re.compile(r"\b(?:Island|[Aa]wards?)\b")
CONTINENT = re.compile(r"^(?:the )?(?:Asia|Africa|Europe|North America|South America|Central America|"
                       r"Latin America|America|the Americas|Oceania|Antarctica|Antarctic|Arctic|"
                       r"Eurasia)\b(?! ?\w)|\bcontinent\b")
SEA = re.compile(r"^(?:the )?[\w' -]*\b(?:Ocean|[Oo]cean|Sea)\b(?! (?:Fleet|of Serenity))|^Sea of ")
INTERNET = re.compile(r"^(?:the )?(?:Internet|internet|World Wide Web)\b(?! (?:portal|cafe|bar))")
RELIGION = re.compile(r"^(?:[A-Z]\w+ )?(?:Buddhism|Buddhist|Christianity|Christian|Islam|Islamic|Muslim|"
                      r"Moslem|Taoism|Taoist|Daoism|Daoist|Catholicism|Catholic|Protestantism|"
                      r"Protestant|Judaism|Jewish|Hinduism|Hindu|Confucianism|God)\b(?! \w)")
CALENDAR = re.compile(r"\b(?:month of the lunar year|lunar month)$|^(?:January|February|March|April|May|"
                      r"June|July|August|September|October|November|December|Monday|Tuesday|"
                      r"Wednesday|Thursday|Friday|Saturday|Sunday)(?:$| ?\()")
WEST = re.compile(r"^(?:the )?(?:West|Occident|East|Orient|Western (?:world|countries))\b(?! \w)")
# The rivers and landmarks of every textbook, by the names CC-CEDICT gives
# them.
GREAT_RIVER_OR_LANDMARK = re.compile(
    r"^(?:the )?(?:Yangtze|Yellow River|Pearl River|Huai River|Nile|Amazon River|Mississippi|Danube|"
    r"Rhine|Ganges|Mekong|Volga|Great Wall|Forbidden City|Tiananmen|Three Gorges|Summer Palace|"
    r"Himalayas?|Mount Everest|Mt Everest|Mount Tai|Mt Tai|West Lake|Potala|Grand Canal|"
    r"Silk Road)\b")
# A big city: "Tianjin municipality", Hong Kong, "Shenzhen, sub-provincial
# city", the capital of a province of China ("capital of Hubei Province
# 湖北省[...]"; a capital of a country is found by the country's name).
BIG_CITY = re.compile(r"^[A-Z][\w']*(?: [A-Z][\w']*)?,? (?:a city and )?(?:special )?municipality\b|"
                      r"special administrative region|\bsub-provincial city\b|"
                      r"\b(?:federal|national) capital\b|"
                      r"\bcapital of [\w ]+ (?:Province|Autonomous Region) [^\x00-\x7f]")
# The provinces of China: "Hubei Province, capital Wuhan 武漢市|武汉市[...]".
PROVINCE = re.compile(r"^[\w' -]+ (?:Province|Autonomous Region), capital \S+ [^\x00-\x7f]")
CURRENCY = re.compile(r"\bcurrency\b|(?<![-\w])(?:yen|pound sterling|dollars?|francs?|euros?|rubles?|"
                      r"roubles?|rupees?|pesos?)\b")
# The long tail of places: "Shishou, a county-level city", "a district of
# Wuhan City", counties, towns and villages.
MINOR_PLACE = re.compile(r"\b(?:[Cc]ounty|[Dd]istrict|[Pp]refecture|[Tt]ownship|[Tt]own|[Vv]illage|"
                         r"[Bb]anner|[Cc]ommune)\b|-level city|\bcity (?:in|of|and)\b")
# A place that is a mountain, lake or building, not the town around it
# ("Lake Tai near Wuxi City").
FEATURE = re.compile(r"\b(?:Lake|Mt|Mount|Mountains?|River|Gate|Temple|Palace|Tower|Bridge|Park|Pass|"
                     r"Plateau|Plain|Islands?|Peninsula|Strait|Canal|Caves?|Grottoes|Falls|Gorges?|"
                     r"Desert|Basin|Delta|Bay|Reservoir|Dam|Imperial City)\b")

# The kinds a proper noun is kept for whatever its rank, in the order they
# are looked for after persons and brands; "with a name" is a common word
# with a name in it.
EVERYDAY_KINDS = ("internet", "festival", "month or weekday", "religion", "language", "people",
                  "continent", "the West", "great river or landmark", "ocean or sea", "province",
                  "big city", "country", "currency", "with a name")
DROPPED_KINDS = ("person", "brand", "minor place")

# Country names iso-codes lacks in the form CC-CEDICT writes them.
OTHER_COUNTRY_NAMES = ("prc", "people's republic of china", "usa", "us", "uk", "britain",
                       "great britain", "england", "scotland", "wales", "holland", "burma", "korea",
                       "russia", "turkey", "ivory coast", "swaziland", "macedonia", "vatican",
                       "soviet union", "ussr", "east germany", "west germany")


def _bare_name(name):
    name = name.lower()
    return name[4:] if name.startswith("the ") else name


def iso_names(file_name, key):
    """The lower-case names (name, official name, common name; "Korea,
    Republic of" also as "Republic of Korea" and "Korea") of an iso-codes
    JSON file."""
    names = set()
    with open(os.path.join(ISO_CODES, file_name), encoding="utf-8") as f:
        for entry in json.load(f)[key]:
            for field in ("name", "official_name", "common_name"):
                name = entry.get(field)
                if not name:
                    continue
                names.add(name)
                head, comma, tail = name.partition(", ")
                if comma:
                    names.add(tail + " " + head)
                    names.add(head)
    return {_bare_name(n) for n in names}


def _names_given(definition):
    """The names a definition gives, lower case: each part between ";"
    without its notes in parentheses, and the part's head before its first
    ", " ("Soviet Union, 1922-1991"); a part about a US state gives none
    (Georgia)."""
    out = []
    for part in definition.split(";"):
        if re.search(r"\bUS state\b|\bstate (?:in|of)\b", part):
            continue
        bare = re.sub(r"\s*\([^)]*\)", "", part).strip(" ,.")
        if bare.startswith("abbr. for "):
            bare = bare[len("abbr. for "):]
        out.append(bare)
        out.append(bare.split(", ")[0])
    return [_bare_name(o) for o in out if o]


class ProperNouns:
    """The kinds of the words CC-CEDICT has only as proper nouns.
    cedict: {word: [(pinyin, [definitions])]}; countries, languages: lower-case
    names (default: those of iso-codes)."""

    def __init__(self, cedict, countries=None, languages=None):
        self.cedict = cedict
        if countries is None:
            countries = (iso_names("iso_3166-1.json", "3166-1") |
                         iso_names("iso_3166-3.json", "3166-3") | set(OTHER_COUNTRY_NAMES))
        if languages is None:
            languages = iso_names("iso_639-2.json", "639-2")
        self.countries = countries
        self.languages = languages
        self.capital = re.compile(r"\bcapital of (?:the )?([A-Z][\w' .-]*?)(?=[,;()]|$| [^\x00-\x7f]|"
                                  r" and\b| from\b| since\b| in\b)")

    def definitions(self, word):
        """The definitions of the word's proper entries, each followed by
        those of the entries its pointers name (one step: "see 石首市[Shi2
        shou3 Shi4]" gives 石首市's definitions)."""
        result = []
        seen = set()

        def take(w, pinyin, follow):
            for n, (p, definitions) in enumerate(self.cedict.get(w, [])):
                if pinyin is None and p == p.lower():
                    continue
                if pinyin is not None and p.lower().replace(" ", "") != pinyin.lower().replace(" ", ""):
                    continue
                if (w, n) in seen:
                    continue
                seen.add((w, n))
                for d in definitions:
                    result.append(d)
                    if follow:
                        for target, target_pinyin in POINTER.findall(d):
                            take(target, target_pinyin, False)

        take(word, None, True)
        return result

    def kind_of_definition(self, d):
        """What one definition says its word is, or None for a definition
        that only points elsewhere."""
        if POINTER_ONLY.match(d):
            return None
        if A_NAME.match(d):
            return "a name"
        span = LIFE_SPAN.search(d)
        if span:
            # "the Ming (1368-1644) and Qing (1644-1911) dynasties"
            named = span.group(1) + (span.group(2) if span.group(2).startswith(" and ") else "")
            if not NOT_A_PERSON.search(named):
                return "person"
        if PERSON.search(d):
            return "person"
        if BRAND.search(d):
            return "brand"
        if INTERNET.search(d):
            return "internet"
        if FESTIVAL.search(d) and not NOT_A_FESTIVAL.search(d):
            return "festival"
        if CALENDAR.search(d):
            return "month or weekday"
        if RELIGION.search(d):
            return "religion"
        names = _names_given(d)
        if LANGUAGE.search(d) or names[:1] and names[0] in self.languages:
            return "language"
        for kind, pattern in (("people", PEOPLE), ("continent", CONTINENT), ("the West", WEST),
                              ("great river or landmark", GREAT_RIVER_OR_LANDMARK),
                              ("ocean or sea", SEA), ("province", PROVINCE), ("big city", BIG_CITY)):
            if pattern.search(d):
                return kind
        capital = self.capital.search(d)
        if capital and capital.group(1).lower() in self.countries:
            return "big city"
        if any(name in self.countries for name in names):
            return "country"
        if CURRENCY.search(d):
            return "currency"
        if MINOR_PLACE.search(d) and not FEATURE.search(d.split(",")[0]):
            return "minor place"
        return "other"

    def kind(self, word):
        """The word's kind: one of EVERYDAY_KINDS, DROPPED_KINDS or "other".
        A word whose first sense is a person or brand is that; else one
        everyday sense makes it everyday (南海: the South China Sea and a
        district; 华盛顿: Washington (name) and the capital); else a first
        sense that is a name ("Henry (name)") makes it a person; else a person
        or brand sense, then another sense, decides before a minor place
        (泰山: Mount Tai and a district)."""
        proper = [p for p, _ in self.cedict.get(word, []) if p != p.lower()]
        if proper and all(p[:1].islower() for p in proper):
            return "with a name"
        defs = self.definitions(word)
        kinds = [self.kind_of_definition(d) for d in defs]
        if (word[-1] in "人族" and kinds and kinds[0] == "other" and defs[0][:1].isupper()):
            kinds[0] = "people"  # 犹太人 Jew, 蒙古人 Mongol
        kinds = [k for k in kinds if k is not None]
        if kinds and kinds[0] in ("person", "brand"):
            return kinds[0]
        for k in kinds:
            if k in EVERYDAY_KINDS:
                return k
        if kinds and kinds[0] == "a name":
            return "person"
        for k in ("person", "a name", "brand", "other"):
            if k in kinds:
                return "person" if k == "a name" else k
        return "minor place" if kinds else "other"

    def is_person_or_brand(self, word, syllables):
        """Whether a proper entry of the word read with these syllables
        names a person or brand (宝马: BMW)."""
        for p, definitions in self.cedict.get(word, []):
            if p == p.lower() or tuple(p.lower().replace("v", "u:").split()) != tuple(syllables):
                continue
            if any(self.kind_of_definition(d) in ("person", "a name", "brand") for d in definitions):
                return True
        return False


def cedict_by_word(entries):
    """{simplified: [(pinyin, [definitions])]} of cedict_entries' list."""
    result = {}
    for word, pinyin, definitions in entries:
        result.setdefault(word, []).append((pinyin, definitions))
    return result


def is_literary(word, syllables, cedict):
    """Whether CC-CEDICT marks every sense of the word's common entries read
    with these syllables (literary) or (classical)."""
    senses = []
    for p, definitions in cedict.get(word, []):
        if p == p.lower() and tuple(p.replace("v", "u:").split()) == tuple(syllables):
            senses += [d for d in definitions if not CROSS_REFERENCE.match(d)]
    return bool(senses) and all(LITERARY.search(d) for d in senses)


# The kinds of place a name may end with when it is also written alone.
PLACE_SUFFIXES = "市省县区"


def build(words, gb_codes_of, readings, proper, essay, cedict, rare):
    """words: jieba's [(word, frequency, tag)]; gb_codes_of: hanzi -> GB2312
    bytes; readings, proper: from word_readings; essay: from essay_weights;
    cedict: {word: [(pinyin, definitions)]} (from cedict_by_word); rare: the
    words that are not everyday ones (corrections.txt's "rare" list). Returns
    (file bytes, report)."""
    rare = set(rare)
    freq, tag = {}, {}
    for word, count, word_tag in words:
        if 2 <= len(word) <= 4 and all(ch in gb_codes_of for ch in word):
            if count > freq.get(word, -1):
                tag[word] = word_tag
            freq[word] = max(freq.get(word, 0), count)
    chosen = {}
    no_reading = 0
    for word in freq:
        if word in readings:
            chosen[word] = readings[word]
        elif word in proper:
            chosen[word] = proper[word]
        else:
            no_reading += 1
    unknown = sorted(rare - set(chosen))
    if unknown:
        raise SystemExit("rare corrections of no WORD.DIC word: " + " ".join(unknown))
    scores = everyday_scores({w: freq[w] for w in chosen}, essay,
                             names=[w for w in chosen if w not in readings])
    order = sorted(chosen, key=lambda w: (-scores[w], -freq[w], w.encode("gb2312")))

    nouns = ProperNouns(cedict)
    kinds = {}
    kept = set()
    for rank, word in enumerate(order):
        if word in readings:
            continue
        kind = "rare" if word in rare else nouns.kind(word)
        kinds[word] = kind
        if kind in EVERYDAY_KINDS or (kind == "other" and rank < PROPER_NOUN_BOUND):
            kept.add(word)

    # A place's name with its kind ("X市", "X省", "X县") beside the name alone:
    # the suggestions need one of the two, the shorter a learner says.
    long_forms = {w for w in kept if len(w) > 2 and w[-1] in PLACE_SUFFIXES and w[:-1] in chosen
                  and (w[:-1] in kept or w[:-1] in readings)}
    kept -= long_forms

    later = {}  # common words that are not everyday ones, and why
    for word in order:
        if word not in readings:
            continue
        if word in rare:
            later[word] = "by hand"
        elif is_literary(word, readings[word], cedict):
            later[word] = "literary"
        elif tag.get(word) in JIEBA_NAME_TAGS and nouns.is_person_or_brand(word, readings[word]):
            later[word] = "a name"
    order = ([w for w in order if w in kept or (w in readings and w not in later)] +
             [w for w in order if w in later])

    lines = []
    for word in order:
        line = ("".join(chosen[word]).encode("ascii") + b" " +
                b"".join(gb_codes_of[ch] for ch in word) + b"\n")
        if len(line) > MAX_LINE_BYTES:
            continue
        lines.append(line)
    data = b"".join(lines)

    def count(values, key):
        return sum(1 for v in values if v == key)

    kept_kinds = [kinds[w] for w in kept]
    report = {"lines": len(lines), "bytes": len(data), "candidate words": len(freq),
              "words without a CC-CEDICT reading": no_reading,
              "proper nouns kept": len(kept),
              "proper nouns kept by kind": {k: count(kept_kinds, k)
                                            for k in EVERYDAY_KINDS + ("other",)},
              "proper nouns left out": len(kinds) - len(kept),
              "long forms of a name kept alone": len(long_forms),
              "proper nouns left out by kind": {
                  k: count([kinds[w] for w in kinds if w not in kept], k)
                  for k in DROPPED_KINDS + ("other", "rare")},
              "after the everyday ones": {k: count(later.values(), k)
                                          for k in ("literary", "a name", "by hand")},
              "in rime-essay": sum(1 for w in order if essay.get(w, 0) > 0)}
    return data, report
