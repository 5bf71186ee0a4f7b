/*
 * Builds three small modal information windows for the main window: the list of new features, the
 * acknowledgements with mail links, and the tips with a random first entry. Their texts are static
 * UTF-8 tables turned into Qt strings on each call, so the windows read no text from disk.
 * Commands registered on the main window create a dialog on the stack and run it until it closes.
 * Each constructor builds its widgets inside ClientArea() and then calls FormCreate. In the tips
 * window the drop-down index is the link between a caption and its text, so list and table must
 * keep the same order.
 */
#include "app/info/InfoDialogs.h"

#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"

#include <QComboBox>
#include <QApplication>
#include "platform/OpenAddress.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered by hand.
static void InitInfoResources()
{
    // The static local runs the lambda at the first call and never again, so the tips dialog can
    // call this function each time it is opened. The bool has no meaning of its own; it only gives
    // the initialiser something to return.
    static const bool done = [] {
        // Q_INIT_RESOURCE declares an external function at the place where it is used, so it must
        // stay outside any namespace. Moved into zkl, it would look for a zkl:: symbol that the
        // resource compiler does not generate, and linking would fail.
        Q_INIT_RESOURCE(info);
        return true;
    }();
    (void)done;
}

namespace zkl {

// Returns the feature list in display order, one string a line. Empty strings are separators
// between groups: the table has 97 entries, 8 of them empty, which leaves 89 with text. The first
// group has 9 lines and the others 10, so a new line belongs inside a group, not after the last
// separator by accident.
QStringList NewInVersionLines()
{
    // Plain pointers to literals make the table constant data without any constructor to run. The
    // QString objects are made only when the function is called.
    static const char* const kLines[] = {
        "Пополнен набор HTML-символов",
        "Переработана система проверки синтаксиса",
        "Добавлена проверка HTML-кода",
        "Добавлена проверка XML-кода",
        "Добавлен фильтр в свиток проводника",
        "Изменен способ отображения списка HTML-символов",
        "Окна выбора цвета и вставки символа сделаны немодальными",
        "Добавлен редактор макросов",
        "Сохранение при закрытии программы текущего каталога проводника",
        "",
        "Кнопка ZKL в IE для перехода на страницу программы",
        "Выделение всей строки кода по двойному щелчку с зажатым Ctrl",
        "Добавление даты создания при создании нового документа с шаблона",
        "Подсветка ключевых слов SQL в PHP строках",
        "Локальное задание таблиц стилей по выпадающей подсказке",
        "Выбор обработчика события из выпадающей подсказке",
        "Доработан поиск функций и классов в исследователе кода",
        "История переходов при щелчке с зажатым Ctrl и по файлам",
        "Двойной щелчок на вкладке открытого файла - закрывает его",
        "Двойной щелчок возле вкладок - создает новый файл",
        "",
        "Выбор элементов, которые будут отображаться в подсказке",
        "Изменены некоторые пиктограммы приложения",
        "В редакторе подсветки кода можно создавать свои группы слов",
        "Количество вложений в каждой ветви справочника",
        "Значение из выпадающей подсказки вставляется только по Enter, Tab",
        "Переработана система перекодирования текста",
        "Сохранение позиции курсора при закрытии каждого файла",
        "Сохранение порядка вкладок файлов в рабочем наборе",
        "Доработана система (рас)комментирования",
        "Поддержка конструкторов в PHP классах",
        "",
        "Поддержка наследований в PHP классах",
        "Менять местами вкладки дочерних форм",
        "Просмотр главного файла при просмотре вложенных",
        "Несколько файлов изначально в списке шаблонов",
        "Синхронизация вертикальной прокрутки во всех окнах при зажатом Ctrl",
        "Копировать в буфер как HTML с поддержкой русского языка",
        "Копировать в буфер как HTML без таблиц стилей",
        "Размер редактируемого файла на строке состояния",
        "Размер просматриваемого файла со всеми связанными",
        "Список идентификаторов в исследователе кода",
        "",
        "Отображение в статусе параметров функций из исследователя кода",
        "Переход на объявления классов по щелчку с зажатым Ctrl",
        "Переход на вхождение переменных и функций по щелчку с зажатым Ctrl",
        "Открытие связанных файлов по щелчку с зажатым Ctrl",
        "Переход по ссылкам и на e-mail по щелчку с зажатым Ctrl",
        "Редактирование html-цвета по щелчку с зажатым Ctrl",
        "Подсветка парных квадратных скобок",
        "При наведении мышки с зажатым Ctrl показывается цвет по его html-коду",
        "Сворачивание кода и команды для работы с этим",
        "Ctrl+Enter - найти далее в справочниках",
        "",
        "Ctrl+Shift+Down/Up - найти следующее/предыдущее вхождение",
        "Возможность закрыть все окна, кроме текущего",
        "Отображение переменных массивов в Исследователе кода",
        "Количество вложений в Исследователе кода",
        "Можно вызывать окно поиска при отсутствии дочерних форм",
        "Исправлена ошибка при поиске в файлах по маске",
        "Полностью переработана подсветка синтаксиса",
        "Добавлена подсветка парных угловых скобок: < и >",
        "Детальное отображение элементов проводника",
        "Исправлено автозакрытие фигурной скобки",
        "",
        "Вставка относительного пути к файлу из проводника по Ctrl+Enter",
        "Возможность отображать специальные непечатаемые символы",
        "Автозакрытие любого тега по Alt+D",
        "Перейти на файл из редактора щелчком мышки с зажатым Ctrl",
        "Внесены новые заготовки кода для Ctrl+J",
        "Исправлен перенос строк при печати кода из редактора",
        "Добавлена возможность переноса в редакторе",
        "Выделение колонкой при зажатой клавише Alt",
        "Запрещается прокрутка курсора после конца строки",
        "Создание ярлыка программы при первом запуске в главном меню",
        "",
        "Поддержка новшеств PHP5",
        "Поддержка require_once вложений для PHP",
        "Добавление поддержки и справки по WML",
        "Взаимное перекодирование: ALT, ISO, KOI, MAC, WIN",
        "F1 выводит подсказку, а не справку",
        "В параметры вынесен интервал автосохранения",
        "В параметры вынесены цвета для вставок CSS, JS и PHP кода",
        "Подсказка выводится о слове под курсором если нет выделения",
        "Можно выставить, чтобы Tab не заменялся на пробелы",
        "Сохранение макросов при переносе каталога программы",
        "",
        "Удобная перезапись существующего макроса",
        "Изменение отображения списка макросов",
        "Сохранение и загрузка рабочего набора файлов",
        "Автосохранение последнего рабочего набора",
        "Автоотступ после символа открывающей фигурной скобки",
        "Нормализация отслеживания количества выделенных символов",
        "Отображать по желанию буфер обмена по двойному Ctrl+C",
        "Свернутые свитки без фокуса по желанию могут не убираться",
        "Поиск в исследователе кода по вводу первых символов",
        "Отображаются по желанию скрытые файлы в свитке проводника",
    };
    // A new list is built on every call, so a caller may change its copy without touching the
    // table.
    QStringList out;
    for (const char* l : kLines)
        out << QString::fromUtf8(l);
    // Separators are returned as empty strings, not dropped; the dialog relies on them for the
    // blank lines between groups.
    return out;
}

// Builds the tips in table order, 69 of them, each with a caption and one or two pieces of text.
// TfmAdvices keeps the result and finds a tip by its position, so the order here is also the order
// in the drop-down and the number shown under the tip.
QList<TAdvices> AdviceList()
{
    // A row of the table: the caption for the drop-down, then the text in one or two pieces. All
    // three are UTF-8 literals, and caption and first must not be null, since only second is
    // tested before use.
    struct Tip {
        const char* caption;
        const char* first;
        const char* second; // nullptr: one line
    };
    // The third field has to be nullptr when there is no second piece. An empty literal is a valid
    // pointer and would add an empty string to Text, which shows as an extra line break at the end
    // of the tip. Two adjacent literals without a comma, as in the tip on syntax highlighting, are
    // joined by the language into one field.
    static const Tip kTips[] = {
        {"Ассоциировать с программой",
         "Меню \"Сервис\" > \"Ассоциировать файлы\". Выберите типы документов, которые будут открываться в программе, и добавьте команду открытия в программе для остальных типов.",
         nullptr},
        {"Быстрое открытие",
         "Меню \"Файл\" > \"Быстрое открытие\". Введите путь или часть имени файла, и он откроется без диалога открытия.",
         nullptr},
        {"Взять образец цвета",
         "Меню \"Правка\" > \"Вставить в редактор\" > \"HTML-Код цвета\" (Ctrl+Shift+C), кнопка \"Взять образец цвета с экрана\". Наведите указатель на любую точку экрана и щелкните: ее цвет станет текущим цветом окна.",
         nullptr},
        {"Вставить символы",
         "Меню \"Правка\" > \"Вставить в редактор\" > \"Специальные символы\". Двойной щелчок по символу вставляет его в текст как HTML-сущность.",
         nullptr},
        {"Выбор цвета",
         "Меню \"Правка\" > \"Вставить в редактор\" > \"HTML-Код цвета\" (Ctrl+Shift+C). Цвет можно выбрать по имени, из палитры или в смесителе и вставить его в позицию курсора.",
         nullptr},
        {"Выделение парных скобок",
         "Когда курсор стоит у скобки, парная ей скобка выделяется. Включить или отключить выделение можно в параметрах приложения на вкладке \"Код\".",
         nullptr},
        {"Выпадающая подсказка",
         "Ctrl+Space открывает список возможных продолжений для слова у курсора. Значение вставляется клавишами Enter или Tab.",
         nullptr},
        {"Горячие клавиши для тегов",
         "Ctrl+B, Ctrl+I и Ctrl+U обрамляют выделенный текст тегами <b>, <i> и <u>, Ctrl+Enter вставляет тег <br>. Отключить их можно в параметрах приложения на вкладке \"Код\".",
         nullptr},
        {"Добавить из файла",
         "Меню \"Файл\" > \"Из файла\" > \"Добавить из файла\". Содержимое выбранного файла добавляется в конец документа, а \"Вставить из файла\" вставляет его в позицию курсора.",
         nullptr},
        {"Дублирование символов",
         "При включенном дублировании вместе с открывающей скобкой или кавычкой вставляется и закрывающая. Настраивается на вкладке \"Код\" параметров приложения.",
         nullptr},
        {"Дублировать окно",
         "Меню \"Окно\" > \"Дублировать окно\" (Ctrl+D). Открывает еще одно окно того же файла, чтобы видеть разные его части одновременно.",
         nullptr},
        {"Заготовки кода",
         "Ctrl+J вставляет заготовку кода по начальным символам слова у курсора. Список заготовок редактируется в меню \"Сервис\" > \"Заготовки кода\".",
         nullptr},
        {"Замена адресов при просмотре",
         "Для просмотра PHP и других серверных файлов задайте замену локального пути на web-адрес.",
         "Меню \"Сервис\" > \"Параметры\", вкладка \"Просмотр\", группа \"Замена адресов\"."},
        {"Запуск новой версии",
         "При первом запуске новой версии программа обновляет свои файлы данных и сообщает об этом. Расположение панелей, параметры приложения, замены адресов, программы проверки и фильтры файлов при этом возвращаются к первоначальным.",
         nullptr},
        {"Значок закладки",
         "Ctrl+Shift+0..9 ставит закладку с номером (на той же строке - снимает ее), Ctrl+0..9 переходит к ней. То же - в меню \"Поиск\" > \"Установить метку\" и \"Поиск\" > \"Перейти к метке\". Щелчок по значку закладки слева от строки снимает ее.",
         nullptr},
        {"Изменение регистра",
         "Меню \"Правка\" > \"Выделенный текст\" > \"Изменить регистр\". Выделенный текст переводится в верхний, нижний или другой выбранный регистр.",
         nullptr},
        {"Изменение файла извне",
         "Если открытый файл изменен, удален или переименован другой программой, при возвращении в редактор будет предложено загрузить его заново или сохранить текст.",
         nullptr},
        {"Изменить подсветку синтаксиса",
         "Меню \"Сервис\" > \"Подсветка синтаксиса\". Цвета и наборы слов каждого языка можно изменить и сохранить.",
         nullptr},
        {"Интерфейс программы",
         "Меню \"Вид\" > \"Интерфейс\". Выберите вид панелей инструментов, свитков, вкладок и строки состояния.",
         nullptr},
        {"Исследование кода",
         "Свиток \"Исследование кода\" показывает функции, классы, переменные и связанные файлы документа. Двойной щелчок переходит к элементу.",
         nullptr},
        {"Комментировать строки",
         "Меню \"Правка\" > \"Выделенный текст\" > \"Комментарии\" (Ctrl+K). Выделенный текст комментируется в стиле выбранного языка или комментарий с него снимается.",
         nullptr},
        {"Контекстные команды",
         "Щелчок правой кнопкой мыши в редакторе открывает меню с командами, подходящими для текста под курсором.",
         nullptr},
        {"Копировать в буфер",
         "Меню \"Правка\" > \"В буфер\" > \"Копировать как HTML\" (а также RTF и TeX). Выделенный код копируется в буфер с цветами подсветки.",
         nullptr},
        {"Корректировка кода",
         "Меню \"Сервис\" > \"Корректировка\". Задайте пары замен, и набранные сочетания будут исправляться автоматически.",
         nullptr},
        {"Несколько значений в буфере",
         "Меню \"Сервис\" > \"Пользовательский буфер\". Можно запоминать дополнительно до 10 часто используемых фраз, которые потом вставляются в редактор клавишами Ctrl+Alt+0..9. А при добавочно зажатой клавише Shift можно из редактора быстро заполнять ячейки памяти",
         nullptr},
        {"Обновление программы",
         "Новую версию программы достаточно установить поверх старой: макросы, шаблоны и заготовки сохранятся, а расположение панелей и часть параметров при первом запуске вернутся к первоначальным.",
         nullptr},
        {"Описание элемента",
         "F1 показывает описание тега, атрибута или функции под курсором в свитке подсказки.",
         nullptr},
        {"Отображение подсказки",
         "Задержку появления выпадающей подсказки можно изменить в параметрах приложения на вкладке \"Подсказка\".",
         nullptr},
        {"Перейти на строку",
         "Меню \"Поиск\" > \"Перейти на строку\" (Alt+G). Курсор переходит на заданные строку и символ.",
         nullptr},
        {"Перекодировать",
         "Меню \"Правка\" > \"Выделенный текст\" > \"Перекодировать\". Выделенный текст переводится между кодировками.",
         nullptr},
        {"Перетаскивание файлов",
         "Перетащите файлы из файлового менеджера в окно программы, чтобы открыть их.",
         nullptr},
        {"Печать документа",
         "Меню \"Файл\" > \"Печать файла\" (Ctrl+P). Параметры страницы и предварительный просмотр находятся в том же меню.",
         nullptr},
        {"История переходов",
         "Alt+Left и Alt+Right возвращают курсор к прежним местам переходов, в том числе между файлами.",
         nullptr},
        {"Подсветка синтаксиса",
         "Язык подсветки выбирается по расширению файла, а также вручную в выпадающем списке кнопки \"Подсветка "
         "синтаксиса\" на панели инструментов.",
         nullptr},
        {"Подсветка текущей строки",
         "Цвет текущей строки задается в параметрах приложения на вкладке \"Редактор\".",
         nullptr},
        {"Позиция курсора",
         "Строка состояния показывает строку и символ курсора. Позиция курсора каждого файла сохраняется при его закрытии.",
         nullptr},
        {"Поиск во всех окнах",
         "Меню \"Поиск\" > \"Поиск в файлах\". Текст ищется во всех открытых окнах или в файлах каталога, результаты показываются в свитке.",
         nullptr},
        {"Последние файлы",
         "Меню \"Файл\" > \"Открыть файл\" > \"Файлы\" хранит список недавно закрытых файлов для быстрого открытия.",
         nullptr},
        {"Проверка HTML, XML, PHP или Perl кода",
         "F8 проверяет код активного документа внешней программой. Программы проверки задаются в параметрах приложения на вкладке \"Проверка\".",
         nullptr},
        {"Просмотр",
         "F9 переключает окно между редактором и просмотром документа в браузере, Ctrl+F9 открывает документ во внешнем браузере.",
         nullptr},
        {"Просмотр с параметрами",
         "При просмотре серверных файлов панель параметров позволяет передать странице параметры запроса.",
         nullptr},
        {"Работа с макросами",
         "Меню \"Сервис\" > \"Макросы\". Запишите последовательность действий и воспроизводите ее одной клавишей.",
         nullptr},
        {"Работа с метками",
         "Меню \"Поиск\" > \"Метки\". Строки можно отметить метками разных видов и переходить между ними.",
         nullptr},
        {"Работа со свитками",
         "Различные элементы программы реализованы в виде свитков - небольших окон, прикрепленных к краям главного окна приложения. Настроить работу с ними можно в параметрах приложения из меню \"Сервис\". ",
         "Восстановить исходный расклад: меню \"Вид\" > \"Первоначальные установки\""},
        {"Раскладка клавиатуры",
         "Меню \"Правка\" > \"Выделенный текст\" > \"Русская раскладка\" или \"Английская раскладка\". Текст, набранный не в той раскладке, переводится в другую.",
         nullptr},
        {"Режим выделения",
         "При зажатой клавише Alt мышью выделяется колонка текста.",
         nullptr},
        {"Связь с автором",
         "Замечания и пожелания о программе можно отправить по адресу, указанному в меню \"Справка\" > \"Благодарности\".",
         nullptr},
        {"Сдвиг текста",
         "Tab и Shift+Tab сдвигают выделенные строки вправо и влево. Ширина сдвига задается в параметрах приложения на вкладке \"Код\".",
         nullptr},
        {"Сохранение документов",
         "Ctrl+S сохраняет активный документ, команда \"Сохранить все\" - все открытые документы.",
         nullptr},
        {"Сохранение резервных файлов",
         "При включенном параметре на вкладке \"Другое\" перед сохранением прежняя версия файла сохраняется рядом с расширением .bkp.",
         nullptr},
        {"Справочники",
         "Свиток \"Справочники\" содержит описания HTML, CSS, JavaScript, PHP и других языков. Двойной щелчок вставляет элемент в текст.",
         nullptr},
        {"Сравнение файлов",
         "Меню \"Сервис\" > \"Сравнение файлов\". Одинаковые строки двух документов отмечаются.",
         nullptr},
        {"Только чтение",
         "Меню \"Правка\" > \"Режимы\" > \"Только чтение\" защищает документ от случайных изменений.",
         nullptr},
        {"Фото автора проекта",
         "Фото автора проекта в этой версии не приводится: в левом верхнем углу этого окна - рисунок программы.",
         nullptr},
        {"Фразы в буфере обмена",
         "Свиток \"Буфер обмена\" хранит последние скопированные фразы. Двойной Ctrl+C показывает его, если это включено в параметрах.",
         nullptr},
        {"Шаблоны",
         "Меню \"Файл\" > \"Новый по шаблону\". Новый документ создается по выбранному шаблону; шаблоны редактируются в меню \"Сервис\" > \"Шаблоны\".",
         nullptr},
        {"Вставка пути из проводника",
         "В свитке проводника выберите файл и нажмите Ctrl+Enter.",
         "В позицию курсора вставится путь к файлу относительно текущего документа."},
        {"Перейти на объект",
         "Щелчок с зажатым Ctrl по имени функции, класса или файла переходит к его объявлению или открывает файл.",
         "Вернуться назад можно клавишами Alt+Left."},
        {"Автозакрытие тега",
         "Alt+D закрывает последний открытый тег перед курсором.",
         nullptr},
        {"Редактирование макроса",
         "Меню \"Сервис\" > \"Макросы\" > \"Выбор макроса\". Текст выбранного макроса можно изменить и сохранить под тем же именем кнопкой \"Изменить\".",
         nullptr},
        {"Выделение всей строки",
         "Двойной щелчок с зажатым Ctrl выделяет всю строку кода.",
         nullptr},
        {"Вкладки открытых файлов",
         "Двойной щелчок по вкладке закрывает файл, возле вкладок - создает новый. Вкладки можно менять местами перетаскиванием.",
         nullptr},
        {"Выбор элементов подсказки",
         "На вкладке \"Подсказка\" параметров приложения выберите, какие элементы будут показываться в выпадающей подсказке.",
         nullptr},
        {"Подсветка своих слов",
         "В редакторе подсветки синтаксиса можно создать свою группу слов и задать ей цвет.",
         nullptr},
        {"Вертикальная прокрутка",
         "Прокрутка с зажатым Ctrl прокручивает одновременно все открытые окна.",
         nullptr},
        {"Параметры функции",
         "После открывающей скобки функции в подсказке показываются ее параметры. Ctrl+Shift+Space показывает их снова.",
         nullptr},
        {"Просмотреть HTML цвет",
         "При наведении мышки с зажатым Ctrl на HTML-код цвета показывается сам цвет.",
         nullptr},
        {"Поиск в справочнике",
         "Ctrl+Enter - найти следующее вхождение в справочнике, Shift+Ctrl+Enter - найти предыдущее вхождение",
         nullptr},
        {"Поиск в редакторе кода",
         "Ctrl+F открывает поиск, F3 ищет далее. Ctrl+Shift+Down/Up находит следующее или предыдущее вхождение слова под курсором.",
         nullptr},
    };
    // The rows are converted one by one; nothing is sorted or filtered, so row n of the table
    // becomes element n of the result.
    QList<TAdvices> out;
    for (const Tip& t : kTips) {
        // The inner braces make Text a list with exactly one string, the first piece. The second
        // is added below when there is one, so Text has one or two elements and is never empty.
        TAdvices a{QString::fromUtf8(t.caption), {QString::fromUtf8(t.first)}};
        if (t.second)
            a.Text << QString::fromUtf8(t.second);
        // The element is appended only when its text is complete, because the list takes a copy
        // and later changes to the local would not reach it.
        out << a;
    }
    return out;
}

// ------------------------------------------------------------- what is new

namespace {

// Makes a heading in the parent's font, with only the weight changed. With highlight the text
// takes the selection colour of the current palette, which marks the version number and the name
// on the acknowledgements page. The label belongs to parent, so callers need not delete it.
QLabel* BoldLabel(const QString& text, QWidget* parent, bool highlight = false)
{
    auto* l = new QLabel(text, parent);
    // font() returns a copy, so the bold flag has no effect until the font is set back on the
    // label.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (highlight) {
        QPalette p = l->palette();
        // The colour is read once, when the label is made, and written to the text role for all
        // colour groups. The label therefore looks the same in an inactive window, and it keeps
        // this colour if the palette changes while the dialog is open.
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        l->setPalette(p);
    }
    return l;
}

// Makes the horizontal rule placed under a heading. It only has a parent and no position; the
// caller has to add it to a layout.
QFrame* Line(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A mail address as a link: blue, underlined, the hand cursor; a click hands
// it to the user's mail program.
QLabel* MailLink(const QString& address, QWidget* parent)
{
    // The label starts empty because text, format and mouse behaviour are set one after another
    // below. The parent owns it, and the pointer is returned so that the caller can give it an
    // object name or a tooltip.
    auto* l = new QLabel(parent);
    // One arg() call replaces both %1 markers, so the target and the visible text always agree.
    // Escaping keeps characters such as & or a quote from ending the href attribute or being read
    // as markup.
    l->setText(QStringLiteral("<a href=\"mailto:%1\" style=\"color:#0000ff\">%1</a>").arg(address.toHtmlEscaped()));
    l->setTextFormat(Qt::RichText);
    // With this flag alone the link reacts to the mouse, but the address cannot be selected as
    // text or reached with the keyboard.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setCursor(Qt::PointingHandCursor);
    // The label's own opening of links is left off, which is Qt's default; with it on, QLabel
    // would open the link itself and not emit linkActivated. The lambda ignores the link passed by
    // the signal and uses the unescaped address. It holds a copy, because the parameter refers to
    // a temporary of the caller that is gone by the time of a click. With the label as context the
    // connection ends with it.
    QObject::connect(l, &QLabel::linkActivated, l, [address] { TfmThanks::OpenMail(address); });
    return l;
}

} // namespace

// Builds the window with the new features: a top row with name, version and line count, a rule,
// and the read-only list. The widgets come first and the text is filled in last, so the count
// label is empty until the end of the constructor.
TfmNewInVer::TfmNewInVer(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Новое в версии"));
    SetHelpContext(1);
    resize(480, 300);
    // The layout is installed on ClientArea(), not on the dialog, and the widgets are created with
    // the same parent. The other two dialogs do likewise, so new content should go there too.
    auto* lay = new QVBoxLayout(ClientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(BoldLabel(QStringLiteral("Zelkora"), ClientArea()));
    // The version of this list, not the build's.
    top->addWidget(BoldLabel(QStringLiteral("2.0"), ClientArea(), true));
    // The stretch takes up the free width, which keeps name and version at the left and pushes the
    // line count to the right edge.
    top->addStretch(1);
    lbCnt = new QLabel(ClientArea());
    lbCnt->setObjectName(QStringLiteral("lbCnt"));
    lbCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed middle grey makes the count less prominent than the bold title beside it. It does
    // not follow the palette.
    QPalette gp = lbCnt->palette();
    gp.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    lbCnt->setPalette(gp);
    top->addWidget(lbCnt);
    lay->addLayout(top);
    lay->addWidget(Line(ClientArea()));
    mmNewInVer = new QPlainTextEdit(ClientArea());
    mmNewInVer->setObjectName(QStringLiteral("mmNewInVer"));
    mmNewInVer->setReadOnly(true);
    mmNewInVer->setFrameShape(QFrame::NoFrame);
    // Without focus the text box does not show a caret or take the arrow keys and Tab away from
    // the dialog. The text is therefore read with the mouse wheel or the scroll bar, which is one
    // reason to keep the bar permanently visible.
    mmNewInVer->setFocusPolicy(Qt::NoFocus);
    mmNewInVer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmNewInVer->setBackgroundRole(QPalette::Button);
    // The text area is painted with the Base role, so Base is given the button colour. Together
    // with the missing frame this makes the list look like part of the dialog and not like an
    // input field.
    QPalette mp = mmNewInVer->palette();
    mp.setColor(QPalette::Base, mp.color(QPalette::Button));
    mmNewInVer->setPalette(mp);
    // The stretch factor gives the list all the spare height; the title row and the rule keep
    // their natural size.
    lay->addWidget(mmNewInVer, 1);
    FormCreate();
    // The list is kept in a variable because it is used twice: joined for display and passed by
    // address for the count.
    const QStringList lines = NewInVersionLines();
    // join() keeps the empty strings, so each separator becomes a blank line in the box.
    mmNewInVer->setPlainText(lines.join(u'\n'));
    // The count is taken from the string list and not from the editor's blocks, since those would
    // include the 8 separator lines.
    lbCnt->setText(QStringLiteral("Строк: %1").arg(CountNonBlank(&lines)));
}

// ------------------------------------------------------------- thanks

QString TfmThanks::SpecialEmail()
{
    // MailLink uses this value both for the text shown and for the target, so a change here
    // changes both. It belongs to the link on the first tab.
    return QStringLiteral("helper@example.org");
}

// The address behind the link on the second tab, kept apart from the first so that each can change
// without the other.
QString TfmThanks::LettersEmail()
{
    return QStringLiteral("author@example.org");
}

// Hands a mail address to the system as a mailto: URL. It takes the bare address, without the
// scheme and without HTML escaping. It uses no dialog state, which lets the link labels call it
// without knowing the window they are in.
void TfmThanks::OpenMail(const QString& address)
{
    // The string is parsed as a URL, so a question mark in the address would start the query part.
    // activeWindow() is null when no window of the program is active, so the second argument can
    // be null.
    OpenAddress(QUrl(QStringLiteral("mailto:") + address), QApplication::activeWindow());
}

// Builds the acknowledgements as two tabs, each a plain widget with its own vertical layout.
// Nothing is kept in members: the widgets live in the parent tree, and the object names are the
// way to find the tab control and the two links from outside.
TfmThanks::TfmThanks(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Благодарности"));
    SetHelpContext(2);
    resize(336, 380);
    auto* lay = new QVBoxLayout(ClientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(ClientArea());
    pages->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(pages);

    // The page is created with the tab control as parent, but it becomes a tab only with addTab,
    // after its content is complete. The second page is built in the same order.
    auto* special = new QWidget(pages);
    auto* sl = new QVBoxLayout(special);
    sl->addWidget(BoldLabel(QStringLiteral("Особая благодарность"), special));
    sl->addWidget(Line(special));
    sl->addWidget(BoldLabel(QStringLiteral("Иван Помощников (helper)"), special, true));
    sl->addWidget(new QLabel(QStringLiteral("г. Примерск"), special));
    QLabel* label2 = MailLink(SpecialEmail(), special);
    label2->setObjectName(QStringLiteral("Label2"));
    sl->addWidget(label2);
    auto* why = new QLabel(QStringLiteral("за помощь в наборе справочной информации, за ценные советы при первоначальном "
                                          "тестировании программы, а главное - за идею и постоянные напоминания о том, "
                                          "что создание подобной системы жизненно необходимо и откладывать не следует!"),
                           special);
    // Without wrapping, the whole sentence would be one line, and its width would become the
    // minimum width of the page, far beyond the 336 pixels asked for above.
    why->setWordWrap(true);
    sl->addWidget(why);
    // The stretch at the end collects the spare height, so the labels stay together at the top of
    // the page and do not spread over it.
    sl->addStretch(1);
    pages->addTab(special, QStringLiteral("Особая"));

    auto* others = new QWidget(pages);
    auto* ol = new QVBoxLayout(others);
    ol->addWidget(BoldLabel(QStringLiteral("Другие благодарности"), others));
    ol->addWidget(Line(others));
    auto* all = new QLabel(QStringLiteral("А так же благодарность выражается всем тем, кто высказывает свое мнение о "
                                          "проекте ZKL, делает замечания о функционировании отдельных программных "
                                          "компонентов и делится новыми идеями! По адресу:"),
                           others);
    all->setWordWrap(true);
    ol->addWidget(all);
    QLabel* email = MailLink(LettersEmail(), others);
    email->setObjectName(QStringLiteral("lbEmail"));
    // The visible text is only the address, so the tooltip says what a click does. The link on the
    // first tab has none.
    email->setToolTip(QStringLiteral("Написать письмо"));
    ol->addWidget(email);
    ol->addStretch(1);
    pages->addTab(others, QStringLiteral("Другие"));
    FormCreate();
}

// ------------------------------------------------------------- tips

TfmAdvices::TfmAdvices(QWidget* parent)
    : TfmDialog(parent)
{
    // The window is built in three stages: the white panel with picture, drop-down, text and
    // counter; then the tips and their captions; and last the random choice. The order matters,
    // because cbCaptionsChange uses advices_, lbText and lbNofM, and all of them must be ready
    // before it can run.
    setWindowTitle(QStringLiteral("Полезные советы"));
    SetHelpContext(20);
    resize(472, 250);
    auto* lay = new QVBoxLayout(ClientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(ClientArea());
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // A child widget does not paint its own Window colour unless this is on; without it the white
    // set below would not fill the panel.
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    // Background and text colour are fixed as a pair. The labels inherit them from the panel, so
    // the text stays black on white under a dark theme, where a light text colour would otherwise
    // be unreadable.
    pp.setColor(QPalette::Window, Qt::white);
    pp.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pp);
    auto* grid = new QGridLayout(panel);
    imPicture = new QLabel(panel);
    imPicture->setObjectName(QStringLiteral("imPicture"));
    // The fixed size keeps the left column in place even when there is no picture. The pixmap is
    // not scaled, so an image larger than 34 by 45 pixels would be cut off.
    imPicture->setFixedSize(34, 45);
    // A picture that cannot be decoded leaves the place empty.
    InitInfoResources();
    // The path starts with a colon and is looked up among the registered resources, so the
    // registration has to come first. The image is null both when the resource is not found and
    // when no image plug-in can decode it.
    const QImage picture(QStringLiteral(":/info/advices.jpg"));
    if (!picture.isNull())
        imPicture->setPixmap(QPixmap::fromImage(picture));
    cbCaptions = new QComboBox(panel);
    cbCaptions->setObjectName(QStringLiteral("cbCaptions"));
    cbCaptions->setEditable(false);
    QFont bold = cbCaptions->font();
    bold.setBold(true);
    cbCaptions->setFont(bold);
    lbText = new QLabel(panel);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setWordWrap(true);
    lbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The minimum keeps a short tip from shrinking the text area. At 393 pixels the column is also
    // wide enough for long tips to wrap into a moderate number of lines.
    lbText->setMinimumSize(393, 105);
    lbNofM = new QLabel(panel);
    lbNofM->setObjectName(QStringLiteral("lbNofM"));
    QPalette hp = lbNofM->palette();
    // The colour comes from the dialog's own palette. Only the text role is replaced, so the
    // counter stands out from the black tip text while the white background remains.
    hp.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    lbNofM->setPalette(hp);
    // The picture stands in the top left cell, the drop-down and the text share column 1, and the
    // counter spans both columns in the last row. The stretch on column 1 and row 1 gives all
    // extra space to the tip text.
    grid->addWidget(imPicture, 0, 0, Qt::AlignTop);
    grid->addWidget(cbCaptions, 0, 1);
    grid->addWidget(lbText, 1, 1);
    grid->addWidget(lbNofM, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    lay->addWidget(panel, 1);
    FormCreate();

    // The tips are kept in a member because the handler reads them for as long as the dialog is
    // open. Captions are added in the same order, so index i of the drop-down is element i of
    // advices_; sorting the drop-down would break this.
    advices_ = AdviceList();
    for (const TAdvices& a : std::as_const(advices_))
        cbCaptions->addItem(a.Caption);
    // The connection is made after the filling on purpose. The first item added to an empty
    // drop-down becomes current and emits the signal, which would run the handler while the
    // captions are still being added and show a wrong total.
    connect(cbCaptions, &QComboBox::currentIndexChanged, this, &TfmAdvices::cbCaptionsChange);
    // Filling made entry 0 current already, so a draw of 0 changes nothing:
    // the tip is shown directly as well.
    cbCaptions->setCurrentIndex(int(QRandomGenerator::global()->bounded(quint32(advices_.size()))));
    // When the draw was not 0, the signal has already run the handler, and this second run just
    // writes the same text again. The draw excludes its upper bound: with 69 tips it gives 0 to
    // 68, each a valid index.
    cbCaptionsChange();
}

// Shows the tip that is current in the drop-down, together with its number. It takes everything
// from the drop-down's index and from advices_, so it can be called directly as well as by the
// signal and may be repeated freely.
void TfmAdvices::cbCaptionsChange()
{
    const int i = cbCaptions->currentIndex();
    // The index is -1 when nothing is selected. In that case, or if the drop-down had more items
    // than there are tips, the previous text stays and no element is read outside the list.
    if (i < 0 || i >= advices_.size())
        return;
    // A tip with two pieces, such as the one on replacing addresses for the preview, gets the
    // second on a new line; with one piece join() adds nothing.
    lbText->setText(advices_[i].Text.join(u'\n'));
    // The index counts from 0 and the user from 1, so index 0 of 69 tips reads as 1 of 69.
    lbNofM->setText(QStringLiteral("%1 из %2").arg(i + 1).arg(cbCaptions->count()));
}

// ------------------------------------------------------------- commands

void InstallInfoDialogs(TfmZKLMain* main)
{
    // Each command holds only the pointer to the main window and uses it as the parent, so the
    // main window must still exist when the command runs. exec() blocks until the dialog is
    // closed, and the dialog on the stack is then destroyed at the end of the lambda, so no
    // instance is kept between calls.
    main->SetCommand(QStringLiteral("dxNewInVer"), [main] {
        TfmNewInVer d(main);
        d.exec();
    });
    main->SetCommand(QStringLiteral("dxThanks"), [main] {
        TfmThanks d(main);
        d.exec();
    });
    // Since the dialog is built anew for each call, every opening draws another random tip, which
    // may happen to be the same one as before.
    main->SetCommand(QStringLiteral("dxAdvices"), [main] {
        TfmAdvices d(main);
        d.exec();
    });
}

} // namespace zkl
