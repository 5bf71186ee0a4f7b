<?php
/* Гостевая книга */
require_once 'config.php';

class Guestbook {
    private $db;
    const LIMIT = 20;

    public function __construct($db) {
        $this->db = $db;
    }

    public function last($count = self::LIMIT) {
        $sql = "SELECT * FROM posts ORDER BY id DESC LIMIT " . intval($count);
        $rows = array();
        foreach ($this->db->query($sql) as $row) {
            $rows[] = $row; // по одной
        }
        return $rows;
    }
}

$book = new Guestbook($pdo);
if (isset($_GET['page']) && $_GET['page'] > 0) {
    echo 'Страница ' . $_GET['page'];
} else {
    # первая страница
    print("Начало\n");
}
?>
<p>Текст после <b>кода</b></p>
