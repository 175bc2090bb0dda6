<?php
// Vantix HTTP tunnel script.
//
// Install this file on a web server that can reach your MySQL server. The
// program posts the connection parameters and the statements of one request;
// the script connects with mysqli, runs the statements inside one
// transaction, commits when asked and rolls back otherwise, and answers with
// a length-prefixed list of items.
//
// Serve it over https: the MySQL password travels in every request.
//
// PHP's post_max_size (php.ini) limits the size of one request, and so of
// a statement: a larger one is refused with its size. Raise it (and
// memory_limit) to write values of many megabytes, such as large BLOBs.

// ---- settings -----------------------------------------------------------------
// The MySQL hosts this script may connect to (compared without case). Keep the
// list short: every host listed here can be reached by anyone who can reach
// this script and knows a MySQL login.
$VANTIX_ALLOWED_HOSTS = array('localhost', '127.0.0.1', '::1');
// Ports allowed on those hosts (a request without a port uses mysqli's default
// port, which must be listed too). List only ports that MySQL servers listen
// on: any other port of these hosts would be reachable through this script.
$VANTIX_ALLOWED_PORTS = array(3306);
// Seconds to wait for the connection to the MySQL server.
$VANTIX_CONNECT_TIMEOUT = 10;
// Seconds to wait for any answer of the MySQL server, its greeting included.
// A statement that sends nothing for longer fails ("MySQL server has gone
// away"); web servers end requests after a few minutes anyway.
$VANTIX_READ_TIMEOUT = 300;
// ---- end of settings ------------------------------------------------------------

error_reporting(0);
ini_set('display_errors', '0');
ini_set('html_errors', '0');
ob_start();
set_error_handler(function () { return true; });
if (function_exists('mysqli_report')) {
    mysqli_report(MYSQLI_REPORT_OFF);
}

// One reply item: its length in one byte, or 255 and four bytes (little-endian).
function vantix_item($bytes)
{
    $bytes = (string)$bytes;
    $n = strlen($bytes);
    if ($n < 255) {
        return chr($n) . $bytes;
    }
    return chr(255) . pack('V', $n) . $bytes;
}

$vantix_nontransactional = false;
$vantix_answered = false;

function vantix_headers()
{
    global $vantix_nontransactional, $vantix_answered;
    $vantix_answered = true;
    while (ob_get_level() > 0) {
        ob_end_clean();
    }
    if (!headers_sent()) {
        // PHP has set 500 for a fatal error: the answer below tells it.
        $protocol = isset($_SERVER['SERVER_PROTOCOL']) && is_string($_SERVER['SERVER_PROTOCOL'])
            && preg_match('#^HTTP/[0-9.]+$#', $_SERVER['SERVER_PROTOCOL'])
            ? $_SERVER['SERVER_PROTOCOL'] : 'HTTP/1.0';
        header($protocol . ' 200 OK', true, 200);
        header('Content-Type: application/octet-stream');
        header('Cache-Control: no-store');
        if ($vantix_nontransactional) {
            // Tells the client that the request changed tables a rollback
            // cannot restore, so that it does not send those statements again.
            header('X-Vantix-Nontransactional: 1');
        }
    }
}

function vantix_answer($body)
{
    vantix_headers();
    echo $body;
    exit;
}

// The answer of a result set: its head, then the rows kept in a temporary
// stream (none: no rows), then what follows them.
function vantix_answer_rows($head, $rows, $tail)
{
    vantix_headers();
    echo 'OK:' . $head;
    if ($rows) {
        rewind($rows);
        while (!feof($rows)) {
            $chunk = fread($rows, 65536);
            if ($chunk === false || $chunk === '') {
                break;
            }
            echo $chunk;
        }
        fclose($rows);
    }
    echo $tail;
    exit;
}

// An error answer: "err:", one blank, then "<number>#" when there is one.
function vantix_error($message, $number = 0)
{
    $message = str_replace(array("\r", "\n"), ' ', (string)$message);
    if ($number) {
        vantix_answer('err: ' . (int)$number . '#' . $message);
    }
    // Keep a "#" of the text from being read as the number separator.
    vantix_answer('err: ' . str_replace('#', ' ', substr($message, 0, 7)) . substr($message, 7));
}

// A fatal error of PHP (its memory_limit or max_execution_time reached)
// would leave an empty page with status 500: the client is told why.
register_shutdown_function(function () {
    global $vantix_answered;
    $e = error_get_last();
    if ($vantix_answered || !$e || !($e['type'] & (E_ERROR | E_CORE_ERROR | E_COMPILE_ERROR))) {
        return;
    }
    $why = $e['message'];
    if (stripos($why, 'memory size') !== false) {
        $why .= ' (memory_limit = ' . ini_get('memory_limit') . ')';
    }
    vantix_error('the tunnel script stopped: ' . $why);
});

function vantix_field($name)
{
    return isset($_POST[$name]) && is_string($_POST[$name]) ? $_POST[$name] : null;
}

if (!isset($_SERVER['REQUEST_METHOD']) || $_SERVER['REQUEST_METHOD'] !== 'POST') {
    vantix_error('the tunnel expects a POST request');
}
if (!function_exists('mysqli_init')) {
    vantix_error('the mysqli extension of PHP is not installed');
}

// A value of php.ini in bytes ("8M", "512K", "1G" or a plain number).
function vantix_ini_bytes($value)
{
    $value = trim((string)$value);
    $bytes = (float)$value;
    switch (strtolower(substr($value, -1))) {
        case 'g':
            $bytes *= 1024;
            // no break
        case 'm':
            $bytes *= 1024;
            // no break
        case 'k':
            $bytes *= 1024;
    }
    return $bytes;
}

// PHP drops the whole form of a request larger than post_max_size: say so,
// rather than name a field as missing.
$postLimit = ini_get('post_max_size');
$length = isset($_SERVER['CONTENT_LENGTH']) ? (float)$_SERVER['CONTENT_LENGTH'] : 0;
if (count($_POST) === 0 && vantix_ini_bytes($postLimit) > 0 && $length > vantix_ini_bytes($postLimit)) {
    vantix_error(sprintf('the request of %.0f bytes is larger than this web server accepts '
        . '(post_max_size = %s)', $length, $postLimit));
}

// PHP drops the fields beyond max_input_vars: refuse rather than run part
// of a transaction.
$maxFields = (int)ini_get('max_input_vars');
if ($maxFields > 0 && count($_POST) >= $maxFields) {
    vantix_error('the request has more statements than this web server accepts (max_input_vars)');
}

$server = vantix_field('server');
$host = vantix_field('host');
$port = vantix_field('port');
$user = vantix_field('user');
$password = vantix_field('password');
$dbname = vantix_field('dbname');
$charset = vantix_field('charset');
$commit = vantix_field('commit') === '1';
$withDecimals = vantix_field('decimals') === '1';

foreach (array('server', 'host', 'user', 'password', 'r1') as $required) {
    if (vantix_field($required) === null) {
        vantix_error('missing field: ' . $required);
    }
}
if ($server !== 'mysql') {
    vantix_error('unsupported server type');
}

$queries = array();
for ($i = 1; ($q = vantix_field('r' . $i)) !== null; $i++) {
    $queries[] = $q;
}

if ($host === '') {
    $host = 'localhost';
}
$allowed = false;
foreach ($VANTIX_ALLOWED_HOSTS as $h) {
    if (strcasecmp($h, $host) === 0) {
        $allowed = true;
        break;
    }
}
if (!$allowed) {
    vantix_error('the tunnel script does not connect to the host ' . substr($host, 0, 100)
        . ': only to the hosts listed in $VANTIX_ALLOWED_HOSTS at the top of the script');
}

$portNumber = 0;
$socket = null;
if ($port !== null && $port !== '') {
    if (ctype_digit($port) && (int)$port > 0 && (int)$port < 65536) {
        $portNumber = (int)$port;
    } else {
        vantix_error('invalid port');
    }
}
if (!$portNumber) {
    $portNumber = (int)ini_get('mysqli.default_port');
    if ($portNumber <= 0) {
        $portNumber = 3306;
    }
}
if (!in_array($portNumber, $VANTIX_ALLOWED_PORTS, true)) {
    vantix_error('the tunnel script does not connect to port ' . $portNumber . ' of '
        . substr($host, 0, 100)
        . ': only to the ports listed in $VANTIX_ALLOWED_PORTS at the top of the script');
}
if ($charset !== null && $charset !== '' && !preg_match('/^[A-Za-z0-9_]{1,32}$/', $charset)) {
    vantix_error('invalid character set name');
}

$db = mysqli_init();
if (!$db) {
    vantix_error('mysqli_init failed');
}
// A port that is open but does not answer as MySQL must not hold the
// request (and with it a worker of the web server) for long.
$db->options(MYSQLI_OPT_CONNECT_TIMEOUT, $VANTIX_CONNECT_TIMEOUT);
if (defined('MYSQLI_OPT_READ_TIMEOUT')) {
    $db->options(MYSQLI_OPT_READ_TIMEOUT, $VANTIX_READ_TIMEOUT);
}
// mysqli takes an IPv6 address only in brackets.
$address = strpos($host, ':') !== false ? '[' . $host . ']' : $host;
if (!@$db->real_connect($address, $user, $password, $dbname === null || $dbname === '' ? null : $dbname,
        $portNumber, $socket)) {
    $no = mysqli_connect_errno();
    $msg = mysqli_connect_error();
    // The driver's own errors ("Connection refused") do not say which
    // server could not be reached: the client would take them for its web
    // server's.
    if ($no >= 2000 && $no < 3000) {
        $msg = 'the tunnel script cannot reach the MySQL server at ' . $address . ':' . $portNumber
            . ': ' . $msg;
    }
    vantix_error($msg, $no);
}
unset($password);
// LOAD DATA LOCAL would read a file of this web server (wherever php.ini
// allows it) for anyone with a MySQL login, and never the user's own file.
// Set after the connection: mysqli gives it the value of php.ini there.
$db->options(MYSQLI_OPT_LOCAL_INFILE, false);
if (defined('MYSQLI_OPT_LOAD_DATA_LOCAL_DIR')) {
    $db->options(MYSQLI_OPT_LOAD_DATA_LOCAL_DIR, null);
}
if ($charset !== null && $charset !== '' && !$db->set_charset($charset)) {
    $msg = $db->error;
    $no = $db->errno;
    $db->close();
    vantix_error($msg, $no);
}

// A lone "connect" asks for the server's identification.
if (count($queries) === 1 && strcasecmp(trim($queries[0]), 'connect') === 0) {
    $reply = 'OK:' . vantix_item($db->server_info) . vantix_item($db->client_info)
        . vantix_item((string)$db->protocol_version) . vantix_item($db->host_info);
    $db->close();
    vantix_answer($reply);
}

$db->autocommit(false);
$db->begin_transaction();

// The answer's head: the counts, then the columns; for a result set its rows
// go to a temporary stream (on disk past 1 MB) as they are read from the
// server, so that the script holds no more than a row at a time in memory,
// and its tail follows them.
$head = vantix_item('0') . vantix_item('0');
$rows = null;
$tail = '';
$last = count($queries) - 1;
foreach ($queries as $index => $sql) {
    if (!$db->real_query($sql)) {
        $msg = $db->error;
        $no = $db->errno;
        if ($no === 2068) {
            $msg = 'LOAD DATA LOCAL INFILE is refused by the tunnel script: it would read a file '
                . 'of the web server, not one of your computer';
        }
        $db->rollback();
        $db->close();
        vantix_error($msg, $no);
    }
    // The last statement's rows are read as they come; an earlier one's
    // result is read whole, which tells an error that ends its rows.
    $result = $index === $last ? $db->use_result() : $db->store_result();
    if ($result === false && $db->errno) {
        $msg = $db->error;
        $no = $db->errno;
        $db->rollback();
        $db->close();
        vantix_error($msg, $no);
    }
    if ($index === $last) {
        if ($result) {
            $fields = $result->fetch_fields();
            $rows = fopen('php://temp/maxmemory:1048576', 'w+b');
            if (!$rows) {
                vantix_error('the tunnel script cannot open a temporary file for the rows');
            }
            $count = 0;
            while ($row = $result->fetch_row()) {
                $items = '';
                foreach ($row as $value) {
                    // An empty item is NULL; any other starts with one marker byte.
                    $items .= $value === null ? chr(0) : vantix_item("\x01" . $value);
                }
                if (fwrite($rows, $items) !== strlen($items)) {
                    $db->close();
                    vantix_error('the tunnel script cannot keep the rows: its temporary space '
                        . '(' . sys_get_temp_dir() . ') is full');
                }
                $count++;
            }
            if ($db->errno) {
                // The server stopped sending the rows (a KILL, a lost connection).
                $msg = $db->error;
                $no = $db->errno;
                $db->close();
                vantix_error($msg, $no);
            }
            $head = vantix_item((string)count($fields)) . vantix_item((string)$count);
            foreach ($fields as $f) {
                $head .= vantix_item($f->name) . vantix_item((string)$f->type)
                    . vantix_item((string)$f->flags) . vantix_item((string)$f->length);
            }
            // One more item after the rows: the character-set numbers of the
            // columns, separated by commas (63 is "binary": a byte string).
            // Clients that take only the rows announced do not read it.
            $charsets = array();
            foreach ($fields as $f) {
                $charsets[] = (string)(int)$f->charsetnr;
            }
            if ($charsets) {
                $tail = vantix_item(implode(',', $charsets));
                // Then, for a client that asks for them, the columns' counts
                // of decimals (31 for a floating value without a fixed scale).
                if ($withDecimals) {
                    $decimals = array();
                    foreach ($fields as $f) {
                        $decimals[] = (string)(int)$f->decimals;
                    }
                    $tail .= vantix_item(implode(',', $decimals));
                }
            }
        } else {
            $head = vantix_item('0') . vantix_item((string)$db->affected_rows);
        }
    }
    if ($result) {
        // Also reads past the rows of a result not fetched.
        $result->free();
    }
    // Further results of a procedure call are read and dropped.
    while ($db->more_results()) {
        if (!$db->next_result()) {
            $msg = $db->error;
            $no = $db->errno;
            $db->rollback();
            $db->close();
            vantix_error($msg, $no);
        }
        if ($extra = $db->store_result()) {
            $extra->free();
        }
    }
}

if ($commit) {
    if (!$db->commit()) {
        $msg = $db->error;
        $no = $db->errno;
        $db->close();
        vantix_error($msg, $no);
    }
} else {
    $db->rollback();
    if ($db->warning_count > 0 && ($warnings = $db->query('SHOW WARNINGS'))) {
        while ($w = $warnings->fetch_row()) {
            if ((int)$w[1] === 1196) {
                $vantix_nontransactional = true;
            }
        }
        $warnings->free();
    }
}
$db->close();
vantix_answer_rows($head, $rows, $tail);
