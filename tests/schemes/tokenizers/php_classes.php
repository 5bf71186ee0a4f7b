<?php
// Classes every byte of a PHP file as PHP's own tokenizer reads it: c code,
// s string, m comment, - outside PHP (the page around the blocks).
$src = file_get_contents($argv[1]);
$out = '';
$inString = false; // between the quotes of an interpolated string
foreach (token_get_all($src) as $t) {
    if (is_array($t)) {
        [$id, $text] = $t;
        switch ($id) {
        case T_INLINE_HTML:
            $c = '-';
            break;
        case T_COMMENT:
        case T_DOC_COMMENT:
            $c = 'm';
            break;
        case T_CONSTANT_ENCAPSED_STRING:
        case T_ENCAPSED_AND_WHITESPACE:
            $c = 's';
            break;
        case T_START_HEREDOC:
            $inString = true;
            $c = 's';
            break;
        case T_END_HEREDOC:
            $inString = false;
            $c = 's';
            break;
        default:
            $c = $inString ? 's' : 'c';
        }
    } else {
        $text = $t;
        if ($t === '"' || $t === '`') {
            $inString = !$inString;
            $c = 's';
        } else {
            $c = $inString ? 's' : 'c';
        }
    }
    $out .= str_repeat($c, strlen($text));
}
echo $out;
