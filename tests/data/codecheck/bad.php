<?php
echo 1;
$a = ;
