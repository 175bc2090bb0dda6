-- The sample schema of scripts/run --sandbox: a small shop.
CREATE DATABASE shop CHARACTER SET utf8mb4;
USE shop;

CREATE TABLE customers (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(60) NOT NULL,
  city VARCHAR(40),
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY ix_customers_name (name)
) ENGINE=InnoDB COMMENT 'People who buy';

CREATE TABLE products (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  title VARCHAR(80) NOT NULL,
  price DECIMAL(10,2) NOT NULL,
  stock INT NOT NULL DEFAULT 0,
  UNIQUE KEY ux_products_title (title)
) ENGINE=InnoDB;

CREATE TABLE orders (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  customer_id INT NOT NULL,
  ordered DATE NOT NULL,
  total DECIMAL(12,2) NOT NULL DEFAULT 0,
  KEY ix_orders_customer (customer_id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id)
) ENGINE=InnoDB;

CREATE TABLE order_lines (
  order_id INT NOT NULL,
  product_id INT NOT NULL,
  quantity INT NOT NULL DEFAULT 1,
  price DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, product_id),
  CONSTRAINT fk_lines_order FOREIGN KEY (order_id) REFERENCES orders (id) ON DELETE CASCADE,
  CONSTRAINT fk_lines_product FOREIGN KEY (product_id) REFERENCES products (id)
) ENGINE=InnoDB;

INSERT INTO customers (name, city) VALUES
  ('Ada Brook', 'Lisbon'), ('Ben Carter', 'Oslo'), ('Cleo Dunn', 'Lisbon'), ('Dev Patel', 'Leeds');
INSERT INTO products (title, price, stock) VALUES
  ('Teapot', 24.50, 12), ('Mug', 6.00, 80), ('Kettle', 39.90, 5), ('Tea towel', 4.25, 40);
INSERT INTO orders (customer_id, ordered) VALUES
  (1, '2024-03-01'), (2, '2024-03-02'), (1, '2024-03-05');
INSERT INTO order_lines VALUES
  (1, 1, 1, 24.50), (1, 2, 4, 6.00), (2, 3, 1, 39.90), (3, 4, 2, 4.25);

CREATE VIEW order_totals AS
  SELECT o.id, c.name AS customer, SUM(l.quantity * l.price) AS amount
  FROM orders o JOIN customers c ON c.id = o.customer_id
  JOIN order_lines l ON l.order_id = o.id
  GROUP BY o.id, c.name;

DELIMITER //
CREATE TRIGGER tr_lines_total AFTER INSERT ON order_lines FOR EACH ROW
BEGIN
  UPDATE orders SET total = total + NEW.quantity * NEW.price WHERE id = NEW.order_id;
END//

CREATE PROCEDURE restock(IN product INT, IN amount INT)
BEGIN
  UPDATE products SET stock = stock + amount WHERE id = product;
END//

CREATE FUNCTION with_tax(net DECIMAL(10,2)) RETURNS DECIMAL(10,2) DETERMINISTIC
  RETURN ROUND(net * 1.2, 2)//
DELIMITER ;

UPDATE orders o SET total = (SELECT SUM(quantity * price) FROM order_lines WHERE order_id = o.id);

CREATE EVENT ev_forget_empty_orders ON SCHEDULE EVERY 1 DAY
  DO DELETE FROM orders WHERE total = 0 AND ordered < CURRENT_DATE - INTERVAL 30 DAY;
